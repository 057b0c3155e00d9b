// FontBank: loading by resource id and the six steps of the character lookup.
#include "vexilsim/charsets/font_bank.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vexilsim/charsets/resources.h"

using namespace vexil::sim;

namespace {

// Checks which glyph a lookup picks by comparing bitmap pointers instead of pixels: a bitmap equal
// to glyph(index) + 1 can only come from that one glyph of that one table. The + 1 steps over the
// width byte that stands before a glyph's rows. Main tables start at the space, so the code less
// 0x20 is the index, as 'A' (0x41) gives 33. The cases go from loading a set, through blanks,
// capitals and question marks, to the two substitute tables, and end with hand-made tables that
// are damaged or too short.
const std::uint8_t* mainGlyph(const FontBank& bank, unsigned code) {
    return bank.main().glyph(static_cast<int>(code - 0x20)) + 1;
}

}  // namespace

// The main table of a set has the resource id 256 + set, so set 2 is resource 258.
TEST(FontBank, LoadFindsTheTablesOfASetByResourceId) {
    struct Case {
        int set;
        bool doubleStroke, descenders;
    };
    // Set 8 has only descenders, and sets 11 and 12 have only double-stroke substitutes, so
    // neither flag can stand in for the other.
    const Case cases[] = {{1, false, false}, {2, true, true},   {3, true, true},   {4, false, false},
                          {5, false, false}, {6, false, false}, {7, false, false}, {8, false, true},
                          {9, true, true},   {10, true, true},  {11, true, false}, {12, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("set " + std::to_string(c.set));
        const FontBank bank = FontBank::load(c.set);
        EXPECT_EQ(bank.set(), c.set);
        ASSERT_TRUE(bank.main().present());
        // The first glyph follows a five-byte header. Comparing addresses also shows that the bank
        // points into the resource bytes and holds no copy of them.
        EXPECT_EQ(bank.main().firstGlyph, findResource(kCharsetResourceType, c.set + 256).data() + 5);
        EXPECT_EQ(bank.doubleStroke().present(), c.doubleStroke);
        EXPECT_EQ(bank.descenders().present(), c.descenders);
    }
    // 0 and 13 are the neighbours of the valid range 1 to 12. A bank without a main table must
    // still answer a lookup, here with an undrawn cell two columns wide.
    for (const int bad : {0, 13, -1, 256}) {
        const FontBank none = FontBank::load(bad);
        EXPECT_FALSE(none.main().present()) << bad;
        const Glyph g = none.lookup('A', 0);
        EXPECT_FALSE(g.drawn);
        EXPECT_EQ(g.width, 2);
    }
}

TEST(FontBank, BlankCharactersTakeRoomButAreNeverDrawn) {
    struct Case {
        int set;
        unsigned code;
        unsigned attributes;
        int width;
    };
    // Each width comes from the glyph if the table holds one; the comments mark the exceptions.
    // The last case shows that neither substitute attribute changes a space.
    const Case cases[] = {
        {2, ' ', 0, 3},  // the space glyph's width
        {2, '~', 0, 3},
        {2, 0xAB, 0, 1},                // one column when not fixed width
        {2, 0xAB, kAttrFixedWidth, 1},  // its glyph's width otherwise
        {10, ' ', kAttrFixedWidth, 6},
        {1, ' ', 0, 3},
        {1, '~', 0, 2},  // beyond set 1's table: a cell of width 2
        {1, 0xAB, kAttrFixedWidth, 2},
        {1, 0xAB, 0, 1},
        {2, ' ', kAttrDoubleStroke | kAttrTrueDescenders, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("set " + std::to_string(c.set) + " code " + std::to_string(c.code));
        const FontBank bank = FontBank::load(c.set);
        const Glyph g = bank.lookup(c.code, c.attributes);
        EXPECT_FALSE(g.drawn);
        EXPECT_EQ(g.bitmap, nullptr);
        // The bitmap is null here, so dot() has to answer false without reading through it.
        EXPECT_FALSE(g.dot(0, 0));
        EXPECT_EQ(g.width, c.width);
        // A blank still reports the main table's row count, as a drawn glyph of that table does.
        EXPECT_EQ(g.rows, bank.main().rows);
        EXPECT_FALSE(g.doubleStroke);
    }
}

// Clearing bit 0x20 turns a small letter into its capital: 'a' 0x61 becomes 0x41. The same step
// takes '{' 0x7B to '[' 0x5B, which is why the string runs on past z. It stops before '~', which
// is a blank.
TEST(FontBank, SetOneShowsSmallLettersAsCapitals) {
    const FontBank bank = FontBank::load(1);
    for (const char c : std::string("abcxyz{|}")) {
        const unsigned small = static_cast<unsigned char>(c);
        const Glyph g = bank.lookup(small, 0);
        EXPECT_TRUE(g.drawn) << c;
        EXPECT_EQ(g.bitmap, mainGlyph(bank, small & ~0x20u)) << c;
    }
    // Other sets keep their small letters.
    const FontBank two = FontBank::load(2);
    // Both checks are needed: the first pins the small letter's own glyph, the second shows that
    // it is not the capital's picture in this set.
    EXPECT_EQ(two.lookup('a', 0).bitmap, mainGlyph(two, 'a'));
    EXPECT_NE(two.lookup('a', 0).bitmap, mainGlyph(two, 'A'));
}

TEST(FontBank, CodesBeyondTheTableAreDrawnAsQuestionMarks) {
    struct Case {
        int set;
        unsigned code;
        bool question;
    };
    // The cases sit on both sides of a table's end: the last code is 0xC1 in set 2 and 0xD9 in set
    // 3. 0x1F is one below the first glyph and falls back in the same way.
    const Case cases[] = {
        {2, 0xC1, false}, {2, 0xC2, true},  {2, 0xFF, true}, {3, 0xC2, false},  {3, 0xD9, false},
        {3, 0xDA, true},  {1, 0x60, false}, {1, 0xE1, true}, {12, 0xD9, false}, {2, 0x1F, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("set " + std::to_string(c.set) + " code " + std::to_string(c.code));
        const FontBank bank = FontBank::load(c.set);
        const Glyph g = bank.lookup(c.code, 0);
        EXPECT_TRUE(g.drawn);
        // The two sides are compared as booleans, so a false case shows only that the glyph is not
        // the question mark, not which glyph it is.
        EXPECT_EQ(g.bitmap == mainGlyph(bank, '?'), c.question);
    }
}

TEST(FontBank, DoubleStrokeUsesTheSubstituteTableOrDrawsTwice) {
    struct Case {
        int set;
        char code;
        CharsetTableKind table;
        bool twice;
    };
    // The substitute table holds just M, m, W and w, so 'A' is drawn twice from the main table
    // even in set 2. Sets 4 and 8 have no such table, so there M and m are drawn twice as well.
    const Case cases[] = {
        {2, 'M', CharsetTableKind::DoubleStroke, false},
        {2, 'w', CharsetTableKind::DoubleStroke, false},
        {2, 'A', CharsetTableKind::Main, true},
        {4, 'M', CharsetTableKind::Main, true},  // set 4 has no substitutes
        {10, 'W', CharsetTableKind::DoubleStroke, false},
        {8, 'm', CharsetTableKind::Main, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("set ") + std::to_string(c.set) + " " + c.code);
        const FontBank bank = FontBank::load(c.set);
        const unsigned code = static_cast<unsigned char>(c.code);
        const Glyph g = bank.lookup(code, kAttrDoubleStroke);
        EXPECT_EQ(g.table, c.table);
        EXPECT_EQ(g.doubleStroke, c.twice);
        if (c.table == CharsetTableKind::DoubleStroke) {
            // The string repeats the table's glyph order, so the position of a letter in it is its
            // glyph index: 'w' is 3.
            const int index = static_cast<int>(std::string("MmWw").find(c.code));
            EXPECT_EQ(g.bitmap, bank.doubleStroke().glyph(index) + 1);
            // Cell width and gap belong to a table, not to a set, so they must come from the table
            // that supplied the bitmap.
            EXPECT_EQ(g.fixedWidth, bank.doubleStroke().fixedWidth);
            EXPECT_EQ(g.gap, bank.doubleStroke().gap);
        } else {
            EXPECT_EQ(g.bitmap, mainGlyph(bank, code));
        }
        // Without the attribute: the main glyph, drawn once.
        const Glyph plain = bank.lookup(code, 0);
        EXPECT_EQ(plain.bitmap, mainGlyph(bank, code));
        EXPECT_FALSE(plain.doubleStroke);
    }
}

TEST(FontBank, TrueDescendersUseTheTallerTableWhereThereIsOne) {
    struct Case {
        int set;
        char code;
        unsigned attributes;
        CharsetTableKind table;
        int rows;
    };
    // The row count follows the table that was used: in set 2 a 'g' has 9 rows with the attribute
    // and 7 without it.
    const Case cases[] = {
        {2, 'g', kAttrTrueDescenders, CharsetTableKind::Descenders, 9},
        {2, ',', kAttrTrueDescenders, CharsetTableKind::Descenders, 9},
        {2, 'g', 0, CharsetTableKind::Main, 7},
        {2, 'a', kAttrTrueDescenders, CharsetTableKind::Main, 7},
        {8, 'y', kAttrTrueDescenders, CharsetTableKind::Descenders, 13},
        {10, 'q', kAttrTrueDescenders, CharsetTableKind::Descenders, 18},
        {5, 'g', kAttrTrueDescenders, CharsetTableKind::Main, 8},  // no table
        {12, 'p', kAttrTrueDescenders, CharsetTableKind::Main, 16},
        // Both attributes: each substitute where it applies.
        {2, 'm', kAttrTrueDescenders | kAttrDoubleStroke, CharsetTableKind::DoubleStroke, 7},
        {2, 'j', kAttrTrueDescenders | kAttrDoubleStroke, CharsetTableKind::Descenders, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("set ") + std::to_string(c.set) + " " + c.code);
        const FontBank bank = FontBank::load(c.set);
        const Glyph g = bank.lookup(static_cast<unsigned char>(c.code), c.attributes);
        EXPECT_TRUE(g.drawn);
        EXPECT_EQ(g.table, c.table);
        EXPECT_EQ(g.rows, c.rows);
        if (c.table == CharsetTableKind::Descenders) {
            // The comma comes last in the descender table, at index 5, out of code order.
            const int index = static_cast<int>(std::string("gjpqy,").find(c.code));
            EXPECT_EQ(g.bitmap, bank.descenders().glyph(index) + 1);
            // The descender letters have no double-stroke substitutes, so 'j' with both attributes
            // takes the taller glyph and is drawn twice.
            EXPECT_EQ(g.doubleStroke, (c.attributes & kAttrDoubleStroke) != 0);
        }
    }
}

TEST(FontBank, DamagedTablesAreAbsentAndWidthsStayInsideTheRow) {
    // count 2, 1 byte per row, 2 rows, fixed 4, gap 1; the space is 2 wide,
    // '!' claims 12 columns of its 8 bits.
    const std::vector<std::uint8_t> table = {2, 1, 2, 4, 1, 2, 0x00, 0x00, 12, 0xC1, 0x40};
    // The table is exactly long enough: 5 header bytes and 2 glyphs of 1 width byte and 2 row
    // bytes make 11. One byte less must make the whole table absent.
    EXPECT_TRUE(readCharsetTable(table).present());
    EXPECT_FALSE(readCharsetTable(std::span(table).first(table.size() - 1)).present());
    EXPECT_FALSE(readCharsetTable(std::span(table).first(4)).present());
    EXPECT_FALSE(readCharsetTable({}).present());
    // Here the header is complete, so the zero count alone has to make the table absent.
    const std::vector<std::uint8_t> noRows = {2, 1, 0, 4, 1};
    EXPECT_FALSE(readCharsetTable(noRows).present());
    const std::vector<std::uint8_t> noGlyphs = {0, 1, 2, 4, 1};
    EXPECT_FALSE(readCharsetTable(noGlyphs).present());

    // With both substitute tables empty, the two attributes fall back to the main glyph, which is
    // then marked to be drawn twice.
    const FontBank bank(2, table, {}, {});
    const Glyph g = bank.lookup('!', kAttrDoubleStroke | kAttrTrueDescenders);
    // The claimed width of 12 is cut to the 8 columns that one byte per row can hold.
    EXPECT_EQ(g.width, 8);
    EXPECT_TRUE(g.doubleStroke);
    // Pairs are row, then column, with the leftmost dot in the highest bit: 0xC1 sets columns 0, 1
    // and 7, and 0x40 sets column 1.
    const std::vector<std::pair<int, int>> dots = {{0, 0}, {0, 1}, {0, 7}, {1, 1}};
    // The loops run past every edge of the 8 by 2 glyph, where dot() must answer false.
    for (int y = -1; y <= 2; ++y) {
        for (int x = -1; x <= 9; ++x) {
            const bool set = std::find(dots.begin(), dots.end(), std::pair{y, x}) != dots.end();
            EXPECT_EQ(g.dot(y, x), set) << y << "," << x;
        }
    }
    // Beyond a table too short to hold '?': a blank cell of width 2.
    const Glyph missing = bank.lookup('A', 0);
    // 'A' would be index 33 and '?' index 31, and this table has only two glyphs.
    EXPECT_FALSE(missing.drawn);
    EXPECT_EQ(missing.width, 2);
}
