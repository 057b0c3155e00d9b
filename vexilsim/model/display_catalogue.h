// DisplayCatalogue: the display models the user chooses from, kept in the
// simulator's settings file (vexil::folders::vexilsimSettingsFile()), section
// "Displays", keys "D001", "D002", ... each holding a DisplayConfig in text
// form. The list is whatever the file holds; a file whose catalogue is empty
// (a new settings file among them) is given the starter displays first
// (starterDisplays(), through the same append as a chosen display), so the
// user always has something to pick or to define a display from.
//
// An entry is one of three kinds, told apart by its columns and rows: a fixed
// model (columns above 0), a template for a custom full-matrix display
// (columns 0, rows 0) or one for a custom character-matrix display (columns
// below 0, rows 0). A template gives its colours and masks to the displays
// made from it; the user gives the size.
//
// Nothing here keeps the file open: every read and write goes through
// vexil::ProfileFile, which reads the file afresh each time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"
#include "vexilsim/model/display_config.h"
#include "vexilsim/model/operator_texts.h"
#include "vexilsim/model/settings_keys.h"

namespace vexil::sim {

// Limits of the custom sizes (also the ranges of the dialog's spin controls).
inline constexpr int kFullMatrixColumnStep = 32;
inline constexpr int kFullMatrixMaxColumns = 640;
inline constexpr int kFullMatrixRowStep = 16;
inline constexpr int kFullMatrixMaxRows = 480;
inline constexpr int kCharMatrixCharStep = 8;
inline constexpr int kCharMatrixMaxChars = 104;
inline constexpr int kCharMatrixLineStep = 2;
inline constexpr int kCharMatrixMaxLines = 60;
/// A character-matrix display has 6 dots per character and 8 per line.
inline constexpr int kCharMatrixDotsPerChar = 6;
inline constexpr int kCharMatrixDotsPerLine = 8;

enum class CatalogueEntryKind {
    FixedModel,               ///< columns above 0: used unchanged
    FullMatrixTemplate,       ///< columns 0, rows 0: the user gives columns and rows
    CharacterMatrixTemplate,  ///< columns below 0, rows 0: the user gives chars and lines
    Unusable,                 ///< any other combination (e.g. columns 0 with rows 16, or no rows)
};

/// One catalogue value, as the list shows it.
struct CatalogueEntry {
    int key = 0;         ///< n of "D%03d"
    std::string text;    ///< the value as stored
    DisplayConfig head;  ///< name, columns, rows, colours; masks 0 (read on apply)

    CatalogueEntryKind kind() const;
};

/// The catalogue as read at one moment.
class DisplayCatalogue {
public:
    /// Reads "D001", "D002", ... of section "Displays" and stops at the first
    /// missing or empty value. A value whose first four fields do not read
    /// ("%[^,],%d,%d,%d") still counts as a key but is not listed. A file or
    /// section that is missing gives an empty catalogue.
    static DisplayCatalogue read(const vexil::ProfileFile& settings);

    /// As read(), but an empty catalogue (no listed entry) is first given
    /// the starter displays, each appended by appendToCatalogue(). When the
    /// file cannot be written the result stays empty.
    static DisplayCatalogue readOrSeed(vexil::ProfileFile& settings);

    const std::vector<CatalogueEntry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    /// The consecutive keys found (D001 .. D<keyCount>), listed or not: a new
    /// entry goes under keyCount() + 1.
    int keyCount() const { return keyCount_; }
    /// Index in entries() of the entry with this name, compared without
    /// regard to letter case (ASCII); nullopt when none.
    std::optional<std::size_t> find(std::string_view name) const;

private:
    std::vector<CatalogueEntry> entries_;
    int keyCount_ = 0;
};

enum class ColourChoice { Single, Three, Eight };

/// What the user picked in the Change Display dialog: an entry and, for a
/// template, the size (columns and rows, or characters and lines) and the
/// colour choice. A fixed model ignores the size and colours.
struct DisplayChoice {
    int first = 0;   ///< columns, or characters per line
    int second = 0;  ///< rows, or lines
    ColourChoice colours = ColourChoice::Three;
};

/// A produced display, or why not.
struct DisplayChoiceResult {
    std::optional<DisplayConfig> config;
    /// When config is nullopt: the message for the user (kFullMatrixSizeMessage,
    /// kCharMatrixSizeMessage, or unusableEntryMessage; operator_texts.h).
    std::string error;
    /// True when the error concerns the size: focus goes to the first field.
    bool focusFirstField = false;
};

/// The display a choice yields. A fixed model is its full text form, with
/// masks the entry lacks taken from defaultDisplayConfig(). A template
/// checks the size and names the display "VexilVision FM%dx%d-%d" or
/// "VexilVision CM%dx%d-%d" (size, then 1 for Single and 3 otherwise);
/// a character-matrix display is 6 dots per character wide and 8 per line
/// high. Reads no file.
DisplayChoiceResult makeDisplay(const CatalogueEntry& entry, const DisplayChoice& choice);

/// Outcome of applying a display.
struct ApplyResult {
    /// The display's text form for the display switch (code 330); empty when
    /// the name cannot travel in the text form (then `error` says why and
    /// nothing was written).
    std::string text;
    std::string error;
    bool appended = false;        ///< a new catalogue key was written
    bool settingsWritten = true;  ///< false when a write to the file failed
};

/// Applies a display chosen in the dialog: writes "ExtendedMem" (section
/// "Settings") as bit 0x0002 of its feature mask shifted down (0 or 1), and
/// appends it to the catalogue under keyCount() + 1 unless an entry of the
/// same name (any letter case) is listed. The catalogue is read afresh.
ApplyResult applyDisplay(vexil::ProfileFile& settings, const DisplayConfig& config);

/// Appends `config` under keyCount() + 1 of the catalogue as it is now,
/// unless an entry of the same name (any letter case) is listed. Returns
/// whether a key was written; `failed` (when given) is set when the write
/// did not go through. A name that cannot travel writes nothing.
bool appendToCatalogue(vexil::ProfileFile& settings, const DisplayConfig& config, bool* failed = nullptr);

/// What a new catalogue holds, in this order: the default display, the
/// two custom templates (full matrix, character matrix) and common sizes
/// of one, three and eight colours.
const std::vector<DisplayConfig>& starterDisplays();

}  // namespace vexil::sim
