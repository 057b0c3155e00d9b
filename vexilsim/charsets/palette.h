// The palette of the simulated dots: PALETTE resource 130, a logical
// palette in the layout that the platform's palette-creation call takes:
//
//   offset 0  16-bit version, little-endian: 0x0300
//   offset 2  16-bit entry count, little-endian: 256
//   offset 4  count x (red, green, blue, flags), one byte each
//
// Index use: 0-9 and 246-255 the standard system colours (not used for
// dots); 10 a dot that is off; 11-18 the dot colours (red, green, amber,
// dim red, dim green, orange, deep orange, yellow); 138-146 the flashing
// twins of 10-18 (index + 128), same colours; the rest black. Entries
// 10-245 carry the flag kNoCollapse, the others 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vexil::sim {

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

/// Entry flag: the colour is not collapsed onto a system colour.
inline constexpr std::uint8_t kNoCollapse = 4;
inline constexpr std::uint16_t kLogicalPaletteVersion = 0x0300;

/// Palette indices of the dots.
namespace palette_index {
inline constexpr int kOff = 10;
inline constexpr int kRed = 11;
inline constexpr int kGreen = 12;
inline constexpr int kAmber = 13;
inline constexpr int kDimRed = 14;
inline constexpr int kDimGreen = 15;
inline constexpr int kOrange = 16;
inline constexpr int kDeepOrange = 17;
inline constexpr int kYellow = 18;
/// Added to 10-18 for the flashing twin of a colour.
inline constexpr int kFlashing = 128;
}  // namespace palette_index

struct LogicalPalette {
    std::uint16_t version = 0;
    std::vector<PaletteEntry> entries;  ///< as many as the resource's count
};

/// Reads a logical palette from resource bytes. nullopt (no palette) when
/// the bytes are shorter than their count says, the version is not 0x0300
/// or the count is 0 or above 256.
std::optional<LogicalPalette> parsePalette(std::span<const std::uint8_t> bytes);

/// The simulator's palette from resource 130; nullopt when the resource is
/// missing or unreadable (the renderer then works without a palette).
std::optional<LogicalPalette> createPalette();

}  // namespace vexil::sim
