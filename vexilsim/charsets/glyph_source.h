// The readable source of a character-set table (glyphs/*.txt) and its
// encoding into the CHARSET resource bytes. The build's generator
// (gen/charset_gen.cpp) runs this over every source file; nothing at run
// time reads the text.
//
// Source text, line by line:
//   ; comment                     anywhere, ignored (as are blank lines)
//   table 258                     resource id: set (1-12) + 256 x table (1-3)
//   glyphs 162                    header values, each once, before the glyphs
//   bytes-per-row 1
//   rows 7
//   fixed-width 5
//   gap 1
//   char 0x41 A LATIN CAPITAL LETTER A     one glyph: its code, then a name
//   ..#..                         then exactly `rows` lines of '#' (dot) and
//   .#.#.                         '.' (no dot), all of one length: the
//   ...                           glyph's width
//
// A main table (1) holds the codes 0x20, 0x21, ... in order; a double-stroke
// table (2) holds M m W w; a descender table (3) holds g j p q y and the
// comma. Every glyph is at least one column wide and fits both the fixed
// cell width and the bytes of a row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::sim {

struct GlyphSource {
    unsigned code = 0;
    std::string name;               ///< the rest of the "char" line
    std::vector<std::string> rows;  ///< top to bottom, '#' and '.'
    int line = 0;                   ///< line of the "char" line, for messages
};

struct TableSource {
    int id = 0;
    int glyphCount = 0;
    int bytesPerRow = 0;
    int rows = 0;
    int fixedWidth = 0;
    int gap = 0;
    std::vector<GlyphSource> glyphs;
};

/// Reads one table's source. On failure returns false and sets `error` to
/// "line N: what is wrong" (or a message without a line for a missing
/// header value or glyph); `out` is then unspecified.
bool parseTableSource(std::string_view text, TableSource& out, std::string& error);

/// The codes a table of this id holds, in order, for `count` glyphs: from
/// 0x20 upwards for a main table, "MmWw" and "gjpqy," for the others.
/// Empty for an id that names no table kind.
std::vector<unsigned> expectedCodes(int id, int count);

/// The CHARSET resource bytes of a parsed table: the five header bytes,
/// then per glyph its width byte and rows x bytes-per-row bitmap bytes,
/// most significant bit leftmost, unused bits zero.
std::vector<std::uint8_t> encodeTable(const TableSource& table);

}  // namespace vexil::sim
