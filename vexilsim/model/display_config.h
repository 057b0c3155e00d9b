// DisplayConfig: what the simulated sign is (name, size in dots, colours, and
// the mode, feature and font masks), its one-line text form, and the queries
// that the interpreter and the renderer ask of it.
//
// Text form: "%s,%d,%d,%d,%X,%X,%X" (name, columns, rows, colours, mode mask,
// feature mask, font mask; masks upper-case hex without prefix). The name is
// at most kMaxDisplayNameLength characters and holds no comma, so the line
// reads back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vexilsim/model/capabilities.h"

namespace vexil::sim {

inline constexpr std::size_t kMaxDisplayNameLength = 159;

struct DisplayConfig {
    std::string name;
    int columns = 0;  ///< width in dots
    int rows = 0;     ///< height in dots
    int colours = 0;  ///< 1, 3 or 8
    std::uint32_t modeMask = 0;
    std::uint32_t featureMask = 0;
    std::uint32_t fontMask = 0;

    friend bool operator==(const DisplayConfig&, const DisplayConfig&) = default;

    // --- capabilities: the one place that answers them -------------------

    bool has(Feature f) const { return (featureMask & static_cast<std::uint32_t>(f)) != 0; }
    bool hasFont(FontBit b) const { return (fontMask & static_cast<std::uint32_t>(b)) != 0; }
    /// True when mode `n` (1-25) may be shown; hold always may. Numbers
    /// outside 1-25 give false.
    bool supportsMode(int n) const;

    /// Double height (0x05, 0x1D '2') and true descenders (0x06, 0x1D '3')
    /// need their bit and a display of more than 13 rows.
    bool allowsDoubleHeight() const { return rows > 13 && has(Feature::DoubleHeight); }
    bool allowsTrueDescenders() const { return rows > 13 && has(Feature::TrueDescenders); }
    /// New page (0x0C) is acted on only by displays of more than 16 rows.
    bool allowsNewPage() const { return rows > 16; }
    /// Speed or hold value `v` may be used: values above 9 need the
    /// extended-speed bit.
    bool allowsSpeedValue(int v) const { return v <= 9 || has(Feature::ExtendedSpeed); }
    /// Without the switchable fixed-width bit all text is drawn fixed-width.
    bool alwaysFixedWidth() const { return !has(Feature::FixedWidthSwitch); }

    bool isEightRows() const { return rows == 8; }
    /// Displays of up to 16 rows use the smaller variant of sets 8 and 9.
    bool isSixteenRowsOrLess() const { return rows <= 16; }

    /// Full-matrix displays (font mask 16 or more) have lines as high as
    /// their character set; character-matrix displays (below 16) a fixed
    /// pitch and no vertical centring.
    bool isFullMatrix() const { return fontMask >= 16; }
    /// Line pitch of a character-matrix display: 8 on a display of exactly
    /// 8 rows, else 7. (Meaningless on full-matrix displays.)
    int characterMatrixPitch() const { return rows == 8 ? 8 : 7; }
};

/// The display used when neither the command line nor the settings give
/// one: "Vexil Q410", 120 x 24, 3 colours, masks 3FFF, 3FF, 77.
DisplayConfig defaultDisplayConfig();

/// Why a name cannot travel in the text form; nullopt when it can. The text
/// is meant for the user ("Display names may not contain commas.").
std::optional<std::string> displayNameProblem(std::string_view name);

/// The text form. Returns nullopt, with the reason in `error` when given,
/// for a name that is empty, longer than kMaxDisplayNameLength or holds a
/// comma: such a line would not read back as the same display.
std::optional<std::string> formatDisplayConfig(const DisplayConfig& config, std::string* error = nullptr);

/// Reads the text form as "%[^,],%d,%d,%d,%X,%X,%X" would: blanks before a
/// number are skipped, a decimal may carry a sign, a hex mask may carry
/// "0x", and anything after the font mask is ignored. Returns nullopt unless
/// all seven fields are present, the name is 1 to kMaxDisplayNameLength
/// characters, and each number fits its field.
std::optional<DisplayConfig> parseDisplayConfig(std::string_view text);

/// The first four fields only ("%[^,],%d,%d,%d"), as the catalogue's list
/// reads them; masks stay 0. Nullopt when any of the four is missing.
std::optional<DisplayConfig> parseDisplayConfigHead(std::string_view text);

}  // namespace vexil::sim
