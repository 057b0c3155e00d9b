// Colour tables of the screen image: 256 entries, one per palette index,
// made from the simulator's palette (vexilsim/charsets/palette.h) with the
// display's colour reduction. Entries are 0xFFRRGGBB (opaque), the layout
// of a 32-bit RGB image row, so a present target converts an index to its
// colour with one lookup.
#pragma once

#include <array>
#include <cstdint>

#include "vexilsim/charsets/palette.h"

namespace vexil::sim {

using Rgb32 = std::uint32_t;  ///< 0xFFRRGGBB
using ColourTable = std::array<Rgb32, 256>;

constexpr Rgb32 makeRgb32(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | (static_cast<Rgb32>(r) << 16) | (static_cast<Rgb32>(g) << 8) | b;
}

/// The colour reduction of a display of `colours` colours (1, 3 or 8): an
/// index from 11 to 18 (also with 128 added) above 10 + colours is lowered
/// by `colours` and, if still above 10 + colours, set to 10 + colours; every
/// other index is returned unchanged. So one colour shows everything red,
/// three colours show dim red as red, dim green as green and orange, deep
/// orange and yellow as amber, and eight colours show all.
std::uint8_t reduceColour(std::uint8_t index, int colours);

/// The normal table: entry i is the palette's colour of reduceColour(i).
/// Without a palette (nullptr), or for entries the palette lacks, the
/// entry is black.
ColourTable makeNormalTable(const LogicalPalette* palette, int colours);

/// The dark table of the flashing phase: the normal table with entries
/// 129-245 all taking the colour of entry 10 (off).
ColourTable makeDarkTable(const ColourTable& normal);

}  // namespace vexil::sim
