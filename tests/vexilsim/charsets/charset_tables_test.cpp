// The built-in CHARSET tables: their headers and sizes, the fit of every
// glyph in its table, and the shape rules that keep a set legible.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "vexilsim/charsets/font_bank.h"
#include "vexilsim/charsets/resources.h"

using namespace vexil::sim;

namespace {

// Checks the built-in glyph tables at two levels. The first tests read the raw resource bytes
// against the expected headers in kTables, and the later ones load each set through FontBank and
// judge the drawings. The helpers turn a glyph into something comparable: inkRows() gives its
// vertical extent and picture() its dots as text. Row numbers grow downward from 0 throughout, so
// a smaller row is a higher one.
struct Header {
    int id, glyphs, bytesPerRow, rows, fixedWidth, gap;
};

// The ids line up with the set numbers used below: 256 + set for the main tables, 512 + set for
// the four glyphs "MmWw" and 768 + set for the six glyphs "gjpqy,". A table added to or dropped
// from the resources has to be changed here too, or the count in the scan of ids fails.
constexpr Header kTables[] = {
    {257, 65, 1, 5, 5, 1},   {258, 162, 1, 7, 5, 1},   {259, 186, 1, 7, 8, 1},  {260, 162, 1, 7, 5, 1},
    {261, 162, 1, 8, 5, 1},  {262, 162, 1, 8, 8, 1},   {263, 162, 1, 8, 5, 1},  {264, 162, 1, 10, 8, 1},
    {265, 162, 2, 15, 7, 2}, {266, 186, 2, 15, 12, 1}, {267, 162, 2, 16, 7, 2}, {268, 186, 2, 16, 12, 1},
    {514, 4, 1, 7, 7, 1},    {515, 4, 1, 7, 8, 1},     {521, 4, 2, 15, 9, 2},   {522, 4, 2, 15, 12, 1},
    {523, 4, 2, 16, 9, 2},   {524, 4, 2, 16, 12, 1},   {770, 6, 1, 9, 5, 1},    {771, 6, 1, 9, 8, 1},
    {776, 6, 1, 13, 8, 1},   {777, 6, 2, 18, 7, 2},    {778, 6, 2, 18, 12, 1},
};

std::string name(const Header& h) { return "table " + std::to_string(h.id); }

// A stored glyph is one width byte followed by its rows, so the bitmap starts at g + 1. It points
// into the table's own bytes, which must outlive the Glyph. An index without a glyph gives a
// default Glyph.
Glyph glyphAt(const CharsetTable& t, int index) {
    const std::uint8_t* g = t.glyph(index);
    Glyph out;
    if (g == nullptr) return out;
    out.bitmap = g + 1;
    out.bytesPerRow = t.bytesPerRow;
    out.width = g[0];
    out.rows = t.rows;
    return out;
}

/// First and last row with a dot, or nullopt for a blank glyph.
std::optional<std::pair<int, int>> inkRows(const Glyph& g) {
    // The first row is fixed at the first dot found and the last one moves on with each later dot,
    // so blank rows between them don't matter. The small i of set 2 has dots in row 0 and in rows
    // 2 to 6, which gives {0, 6}.
    std::optional<std::pair<int, int>> span;
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.dot(y, x)) span = std::pair{span ? span->first : y, y};
    return span;
}

// Each row is as long as the glyph is wide, so two glyphs of different width never compare equal.
std::vector<std::string> picture(const Glyph& g) {
    std::vector<std::string> rows;
    for (int y = 0; y < g.rows; ++y) {
        std::string r;
        for (int x = 0; x < g.width; ++x) r += g.dot(y, x) ? '#' : '.';
        rows.push_back(r);
    }
    return rows;
}

bool isBlankCode(unsigned c) { return c == ' ' || c == '~' || c == 0xAB; }

}  // namespace

TEST(CharsetTables, HeadersSizesAndGlyphFitMatchTheTableOfSets) {
    for (const Header& h : kTables) {
        SCOPED_TRACE(name(h));
        const auto bytes = findResource(kCharsetResourceType, h.id);
        // The five header bytes are indexed next, so a shorter resource has to stop the test here.
        ASSERT_GE(bytes.size(), 5u);
        EXPECT_EQ(bytes[0], h.glyphs);
        EXPECT_EQ(bytes[1], h.bytesPerRow);
        EXPECT_EQ(bytes[2], h.rows);
        EXPECT_EQ(bytes[3], h.fixedWidth);
        EXPECT_EQ(bytes[4], h.gap);
        // Five header bytes, then for each glyph a width byte and its rows. Table 258 comes to 5 +
        // 162 * (1 + 7 * 1) = 1301 bytes, table 265 to 5 + 162 * (1 + 15 * 2) = 5027.
        EXPECT_EQ(bytes.size(), 5u + static_cast<std::size_t>(h.glyphs) * (1u + h.rows * h.bytesPerRow));

        const CharsetTable t = readCharsetTable(bytes);
        ASSERT_TRUE(t.present());
        EXPECT_EQ(t.glyphStride, 1 + h.rows * h.bytesPerRow);
        for (int i = 0; i < t.glyphCount; ++i) {
            SCOPED_TRACE("glyph " + std::to_string(i));
            const std::uint8_t* g = t.glyph(i);
            const int width = g[0];
            EXPECT_GE(width, 1);
            EXPECT_LE(width, h.fixedWidth);
            EXPECT_LE(width, 8 * h.bytesPerRow);
            // Bits past the width stay clear, so nothing hides in the padding.
            for (int y = 0; y < h.rows; ++y) {
                // Column x is bit 7 - x % 8 of byte x / 8, the leftmost dot being the highest bit.
                // For a width of 5 in one byte, columns 5 to 7 are tested with the masks 0x04,
                // 0x02 and 0x01.
                for (int x = width; x < 8 * h.bytesPerRow; ++x) {
                    const std::uint8_t byte = g[1 + y * h.bytesPerRow + x / 8];
                    EXPECT_EQ(byte & (0x80 >> (x % 8)), 0) << "row " << y << " column " << x;
                }
            }
        }
    }
}

TEST(CharsetTables, NoOtherCharsetResourcesAndThePaletteIsSeparate) {
    int found = 0;
    // Each id found must be listed, and the number found must equal the length of the list. As the
    // listed ids are all different, the two checks together also catch a table that is missing.
    for (int id = 0; id < 4 * 256; ++id) {
        if (findResource(kCharsetResourceType, id).empty()) continue;
        ++found;
        EXPECT_TRUE(std::any_of(std::begin(kTables), std::end(kTables), [id](const Header& h) { return h.id == id; }))
            << "unexpected table " << id;
    }
    EXPECT_EQ(found, static_cast<int>(std::size(kTables)));
    EXPECT_TRUE(findResource(kCharsetResourceType, kPaletteResourceId).empty());
    EXPECT_TRUE(findResource("charset", 258).empty());
    EXPECT_TRUE(findResource(kPaletteResourceType, 258).empty());
}

TEST(CharsetTables, EveryPrintableCharacterHasDotsAndTheBlanksHaveNone) {
    for (int set = kFirstCharacterSet; set <= kLastCharacterSet; ++set) {
        SCOPED_TRACE("set " + std::to_string(set));
        const CharsetTable t = FontBank::load(set).main();
        ASSERT_TRUE(t.present());
        for (int i = 0; i < t.glyphCount; ++i) {
            // Glyph i belongs to code 0x20 + i, so '~' is glyph 94 and a table of 65 glyphs ends
            // at 0x60. The comparison works both ways: a missing drawing fails, and so does a
            // stray dot in a blank.
            const unsigned code = 0x20u + static_cast<unsigned>(i);
            EXPECT_EQ(inkRows(glyphAt(t, i)).has_value(), !isBlankCode(code)) << "code " << std::hex << code;
        }
    }
}

// Capitals and digits share one top row and one baseline, small letters
// without ascenders or descenders one x-height: the measure of a set whose
// glyphs were drawn to one pattern.
TEST(CharsetTables, CapitalsDigitsAndSmallLettersLineUpWithinEachSet) {
    for (int set = kFirstCharacterSet; set <= kLastCharacterSet; ++set) {
        SCOPED_TRACE("set " + std::to_string(set));
        const FontBank bank = FontBank::load(set);
        const auto cap = inkRows(bank.lookup('H', 0));
        ASSERT_TRUE(cap);
        EXPECT_EQ(cap->first, 0) << "capitals stand on the table's first row";
        // Both the top and the bottom row must equal those of H. J and Q are not in the list, so
        // their extent is free.
        for (const char c : std::string_view("ABCDEFGHIKLMNOPRSTUVWXYZ0123456789")) {
            EXPECT_EQ(inkRows(bank.lookup(static_cast<unsigned char>(c), 0)), cap) << c;
        }
        if (set == 1) continue;  // capitals only
        const auto x = inkRows(bank.lookup('x', 0));
        ASSERT_TRUE(x);
        EXPECT_EQ(x->second, cap->second) << "small letters stand on the baseline";
        EXPECT_GT(x->first, cap->first);
        for (const char c : std::string_view("acemnorsuvwxz")) {
            EXPECT_EQ(inkRows(bank.lookup(static_cast<unsigned char>(c), 0)), x) << c;
        }
        // These end on the baseline and must start above the x-height, but they need not reach the
        // top row of the capitals.
        for (const char c : std::string_view("bdhkl")) {
            const auto r = inkRows(bank.lookup(static_cast<unsigned char>(c), 0));
            EXPECT_EQ(r->second, cap->second) << c;
            EXPECT_LT(r->first, x->first) << c;
        }
    }
}

TEST(CharsetTables, DescenderGlyphsHangBelowTheMainTableAndKeepItsXHeight) {
    for (const int set : {2, 3, 8, 9, 10}) {
        SCOPED_TRACE("set " + std::to_string(set));
        const FontBank bank = FontBank::load(set);
        ASSERT_TRUE(bank.descenders().present());
        EXPECT_GT(bank.descenders().rows, bank.main().rows);
        const int xTop = inkRows(bank.lookup('x', 0))->first;
        const std::string_view codes = "gjpqy,";
        // Glyph i of the descender table is drawn for codes[i], so the order of that string is
        // part of the table's layout.
        for (int i = 0; i < 6; ++i) {
            const auto r = inkRows(glyphAt(bank.descenders(), i));
            ASSERT_TRUE(r) << codes[static_cast<std::size_t>(i)];
            // The main table's last row is rows - 1, so a dot in row rows or later lies below it.
            // Table 258 has 7 rows and table 770 has 9, which leaves rows 7 and 8 for the tail.
            EXPECT_GE(r->second, bank.main().rows) << codes[static_cast<std::size_t>(i)] << " reaches below";
        }
        // Both tables count from the same top row, which is why xTop can be compared directly. The
        // j (1) and the comma (5) are left out.
        for (const int i : {0, 2, 3, 4}) {  // g p q y start at the x-height
            EXPECT_EQ(inkRows(glyphAt(bank.descenders(), i))->first, xTop) << codes[static_cast<std::size_t>(i)];
        }
    }
}

TEST(CharsetTables, DoubleStrokeGlyphsAreHeavierFormsOfTheirLetters) {
    for (const int set : {2, 3, 9, 10, 11, 12}) {
        SCOPED_TRACE("set " + std::to_string(set));
        const FontBank bank = FontBank::load(set);
        ASSERT_TRUE(bank.doubleStroke().present());
        EXPECT_EQ(bank.doubleStroke().rows, bank.main().rows);
        const std::string_view codes = "MmWw";
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = static_cast<unsigned char>(codes[static_cast<std::size_t>(i)]);
            const Glyph heavy = glyphAt(bank.doubleStroke(), i);
            const Glyph plain = bank.lookup(c, 0);
            int heavyDots = 0, plainDots = 0;
            for (int y = 0; y < heavy.rows; ++y)
                for (int x = 0; x < 16; ++x) heavyDots += heavy.dot(y, x), plainDots += plain.dot(y, x);
            EXPECT_GT(heavyDots, plainDots) << c;
            // The extra dots may only thicken the strokes: the first and last rows stay those of
            // the plain letter.
            EXPECT_EQ(inkRows(heavy), inkRows(plain)) << c << " keeps its height";
        }
    }
}

TEST(CharsetTables, SetTwoDrawsTheKnownCapitalASmallIAndSpace) {
    const FontBank bank = FontBank::load(2);
    const Glyph a = bank.lookup('A', 0);
    EXPECT_EQ(a.width, 5);
    // One byte is one row, read from the highest bit: 0x88 sets columns 0 and 4, and 0xF8 fills
    // all five.
    const std::uint8_t aRows[] = {0x20, 0x50, 0x88, 0x88, 0xF8, 0x88, 0x88};
    EXPECT_TRUE(std::equal(std::begin(aRows), std::end(aRows), a.bitmap));

    const Glyph i = bank.lookup('i', 0);
    EXPECT_EQ(i.width, 3);
    const std::uint8_t iRows[] = {0x40, 0x00, 0xC0, 0x40, 0x40, 0x40, 0xE0};
    EXPECT_TRUE(std::equal(std::begin(iRows), std::end(iRows), i.bitmap));
    // The same glyph seen through dot(), which ties the helper's reading of the bits to the raw
    // bytes above: 0xC0 at width 3 is "##.".
    EXPECT_EQ(picture(i), (std::vector<std::string>{".#.", "...", "##.", ".#.", ".#.", ".#.", "###"}));

    const std::uint8_t* space = bank.main().glyph(0);
    EXPECT_EQ(space[0], 3);
    EXPECT_TRUE(std::all_of(space + 1, space + 8, [](std::uint8_t b) { return b == 0; }));
}

// Characters of different shape keep different drawings, the letter
// inside the ring of the copyright and registered signs is more than one
// column of dots (a ring around a bar reads as neither), and the
// circumflex has its apex.
TEST(CharsetTables, SignsAndBracketsAreDrawnAsTheirOwnCharacters) {
    const std::pair<unsigned, unsigned> apart[] = {
        {'(', '{'}, {')', '}'}, {0xB4, 0xB5}, {0xB4, 'O'}, {0xB5, 'O'}, {0x87, 's'}, {0x87, 'c'},
    };
    // Set 1 is left out, as it has capitals only.
    for (int set = 2; set <= kLastCharacterSet; ++set) {
        SCOPED_TRACE("set " + std::to_string(set));
        const FontBank bank = FontBank::load(set);
        for (const auto& [a, b] : apart)
            EXPECT_NE(picture(bank.lookup(a, 0)), picture(bank.lookup(b, 0))) << std::hex << a << " and " << b;
        for (const unsigned sign : {0xB4u, 0xB5u}) {
            const Glyph g = bank.lookup(sign, 0);
            const auto ink = inkRows(g);
            ASSERT_TRUE(ink);
            std::vector<bool> used(static_cast<std::size_t>(g.width), false);
            // The top and bottom rows and the outer columns are skipped as the ring, and what
            // remains is counted by column, not by dot. A plain upright bar marks a single column
            // however tall it is, and so fails.
            for (int y = ink->first + 1; y < ink->second; ++y)
                for (int x = 1; x + 1 < g.width; ++x)
                    if (g.dot(y, x)) used[static_cast<std::size_t>(x)] = true;
            EXPECT_GE(std::count(used.begin(), used.end(), true), 2) << std::hex << sign;
        }
        // The circumflex comes to a point: one run of dots on its top row.
        const Glyph caret = bank.lookup('^', 0);
        // The search goes from the first dot to the next gap and then looks for another dot. ".#."
        // finds none and passes, while "#.#" finds one at 2 and fails. A run that reaches the
        // right edge has no gap after it and passes too.
        const std::string top = picture(caret)[static_cast<std::size_t>(inkRows(caret)->first)];
        EXPECT_EQ(top.find_first_of('#', top.find(".", top.find('#'))), std::string::npos) << top;
    }
}
