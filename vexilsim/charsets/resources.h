// The simulator's built-in resources of the custom types "CHARSET" (the
// bitmap character sets) and "PALETTE" (the palette of the dots), found by
// type and numeric id as the platform's resource lookup would.
//
// CHARSET ids: internal character-set number n (1-12) + 256 x table t:
// t = 1 the main table, 2 the double-stroke substitutes, 3 the descender
// substitutes. Not every set has all three (font_bank.h says which).
// PALETTE: id 130 only.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vexil::sim {

inline constexpr std::string_view kCharsetResourceType = "CHARSET";
inline constexpr std::string_view kPaletteResourceType = "PALETTE";
inline constexpr int kPaletteResourceId = 130;

/// The tables of a character set, numbered as in the resource ids.
enum class CharsetTableKind : int { Main = 1, DoubleStroke = 2, Descenders = 3 };

inline constexpr int kFirstCharacterSet = 1;
inline constexpr int kLastCharacterSet = 12;

constexpr int charsetResourceId(int set, CharsetTableKind table) { return set + 256 * static_cast<int>(table); }

/// The bytes of a built-in resource, or an empty span when there is none of
/// that type (compared exactly, upper case) and id. The bytes are static:
/// they live for the whole program and must not be freed.
std::span<const std::uint8_t> findResource(std::string_view type, int id);

}  // namespace vexil::sim
