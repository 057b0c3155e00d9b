// The character sets as the renderer reads them: a CharsetTable is the
// record kept of one CHARSET resource, a FontBank the up to three tables of
// one internal character set, and FontBank::lookup turns a character with
// its attributes into the glyph to draw.
//
// CHARSET resource layout (all bytes unsigned):
//   0 glyph count, 1 bytes per bitmap row, 2 rows (glyph height),
//   3 fixed cell width (for fixed-width characters), 4 gap (blank columns
//   after every character), 5... the glyphs, each one width byte and then
//   rows x bytes-per-row bitmap bytes, top row first, most significant bit
//   leftmost; only `width` bits of a row are drawn.
//
// The built-in tables: a main table for each of the sets 1-12 (characters
// from 0x20 in code order: 0x20-0x60 in set 1, to 0xD9 in sets 3, 10 and
// 12, to 0xC1 in the others); double-stroke substitutes (M m W w) for sets
// 2, 3, 9, 10, 11, 12; descender substitutes (g j p q y ,) for sets 2, 3,
// 8, 9, 10. A descender glyph's first rows line up with the main table's
// rows; its remaining rows hang below the main table's bottom row.
//
// Everything here points into the static resource bytes (resources.h): a
// FontBank and the Glyphs it returns are cheap values, valid for the whole
// program.
#pragma once

#include <cstdint>
#include <span>

#include "vexilsim/charsets/resources.h"

namespace vexil::sim {

/// The attribute bits that the lookup reads: the same bits as the attribute
/// words of the command stream.
inline constexpr unsigned kAttrDoubleStroke = 1;
inline constexpr unsigned kAttrFixedWidth = 8;
inline constexpr unsigned kAttrTrueDescenders = 32;

/// The record of one loaded table; all zero (and firstGlyph null) when the
/// table is absent.
struct CharsetTable {
    int glyphCount = 0;
    int bytesPerRow = 0;
    int rows = 0;
    int fixedWidth = 0;
    int gap = 0;
    int glyphStride = 0;  ///< 1 + rows x bytes per row
    const std::uint8_t* firstGlyph = nullptr;

    bool present() const { return firstGlyph != nullptr; }
    /// The width byte of glyph `index` (its bitmap follows); null when the
    /// table is absent or the index is outside it.
    const std::uint8_t* glyph(int index) const;
};

/// Reads the header of CHARSET resource bytes. An empty span, or bytes
/// too short for the glyphs their header announces, or a header with a
/// zero count, row count or bytes per row, gives an absent table.
CharsetTable readCharsetTable(std::span<const std::uint8_t> resource);

/// One character cell as the renderer draws it.
struct Glyph {
    /// First bitmap row (rows x bytesPerRow bytes follow); null when the
    /// cell is blank (drawn is false).
    const std::uint8_t* bitmap = nullptr;
    int bytesPerRow = 0;
    int width = 0;       ///< columns of the glyph (or of the blank cell)
    int rows = 0;        ///< rows of its table
    int fixedWidth = 0;  ///< the fixed cell width of its table
    int gap = 0;         ///< the gap of its table
    CharsetTableKind table = CharsetTableKind::Main;
    /// False for space, '~' and 0xAB: they take room only, are never
    /// drawn and do not advance the colour sequence of the rainbow and mix
    /// colours; also false for a cell that no table can fill.
    bool drawn = false;
    /// Draw the glyph twice, one column apart. Cleared when the glyph is a
    /// double-stroke substitute, which is already the heavy form.
    bool doubleStroke = false;

    /// Whether the dot at (row, column) is set; false outside the glyph.
    bool dot(int row, int column) const;
};

class FontBank {
public:
    /// A bank with no tables (every lookup gives a blank cell of width 2).
    FontBank() = default;
    /// A bank over the given CHARSET resource bytes; an empty span is an
    /// absent table. The bytes must outlive the bank.
    FontBank(int set, std::span<const std::uint8_t> main, std::span<const std::uint8_t> doubleStroke,
             std::span<const std::uint8_t> descenders);

    /// Loads set n from the built-in resources n + 256, n + 512 and
    /// n + 768. A number outside 1-12 gives a bank with no tables.
    static FontBank load(int set);

    int set() const { return set_; }
    const CharsetTable& main() const { return main_; }
    const CharsetTable& doubleStroke() const { return doubleStroke_; }
    const CharsetTable& descenders() const { return descenders_; }

    /// The glyph for a character code with the attribute bits in force:
    ///  1. space, '~' and 0xAB are blank cells of their main-table glyph's
    ///     width (0xAB one column when fixed width is off), not drawn;
    ///  2. in set 1 a code above 0x60 is taken in upper case;
    ///  3. a code beyond the main table is drawn as '?';
    ///  4. with double stroke, M m W w come from the double-stroke table
    ///     when there is one, without the second stroke;
    ///  5. with true descenders, g j p q y and the comma come from the
    ///     descender table when there is one;
    ///  6. a blank character beyond the main table is a cell of width 2.
    Glyph lookup(unsigned character, unsigned attributes) const;

private:
    int set_ = 0;
    CharsetTable main_;
    CharsetTable doubleStroke_;
    CharsetTable descenders_;
};

}  // namespace vexil::sim
