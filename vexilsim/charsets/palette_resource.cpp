// PALETTE resource 130, the bytes of a logical palette (layout in palette.h).
#include <array>

#include "vexilsim/charsets/builtin_resources.h"
#include "vexilsim/charsets/palette.h"
#include "vexilsim/charsets/resources.h"

namespace vexil::sim::detail {
namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// The standard colours of the system at both ends of the palette: the ten
// first (black, the dark primaries, light grey, money green, sky blue) and
// the ten last (cream, medium grey, dark grey, the bright primaries, white).
constexpr std::array<Rgb, 10> kSystemLow{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {192, 220, 192},
    {166, 202, 240},
}};
constexpr std::array<Rgb, 10> kSystemHigh{{
    {255, 251, 240},
    {160, 160, 164},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// Indices 10-18: off, red, green, amber, dim red, dim green, orange, deep
// orange, yellow; repeated at 138-146 for the flashing twins.
constexpr std::array<Rgb, 9> kDots{{
    {64, 64, 64},
    {255, 0, 0},
    {0, 255, 0},
    {255, 195, 0},
    {223, 0, 0},
    {0, 223, 0},
    {245, 160, 0},
    {240, 115, 0},
    {255, 255, 0},
}};

constexpr int kEntries = 256;
constexpr std::size_t kSize = 4 + 4 * kEntries;

constexpr std::array<std::uint8_t, kSize> makePalette() {
    std::array<std::uint8_t, kSize> b{};
    b[0] = kLogicalPaletteVersion & 0xFF;
    b[1] = kLogicalPaletteVersion >> 8;
    b[2] = kEntries & 0xFF;
    b[3] = kEntries >> 8;
    for (int i = 0; i < kEntries; ++i) {
        Rgb c{0, 0, 0};
        if (i < 10) {
            c = kSystemLow[static_cast<std::size_t>(i)];
        } else if (i >= 246) {
            c = kSystemHigh[static_cast<std::size_t>(i - 246)];
        } else if (i <= 18) {
            c = kDots[static_cast<std::size_t>(i - 10)];
        } else if (i >= 138 && i <= 146) {
            c = kDots[static_cast<std::size_t>(i - 138)];
        }
        const std::size_t at = 4 + 4 * static_cast<std::size_t>(i);
        b[at] = c.r;
        b[at + 1] = c.g;
        b[at + 2] = c.b;
        b[at + 3] = (i >= 10 && i <= 245) ? kNoCollapse : 0;
    }
    return b;
}

constexpr std::array<std::uint8_t, kSize> kPaletteBytes = makePalette();

}  // namespace

const BuiltInResource kPaletteResource{kPaletteResourceId, kPaletteBytes.data(), kPaletteBytes.size()};

}  // namespace vexil::sim::detail
