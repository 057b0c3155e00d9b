// Reading the glyph source text and encoding it into CHARSET bytes: what
// the build's generator relies on to refuse a mistaken drawing.
#include "vexilsim/charsets/glyph_source.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace vexil::sim;

namespace {

// A double-stroke table of set 2: four glyphs M m W w, 2 rows, cell 3.
const std::string kHeader = "; a comment\n"
                            "table 514\n"
                            "glyphs 4\n"
                            "bytes-per-row 1\n"
                            "rows 2\n"
                            "fixed-width 3\n"
                            "gap 1\n";

std::string glyph(const char* code, const char* rows) {
    std::string out = std::string("\nchar ") + code + " X SOME LETTER\n";
    for (const char* p = rows; *p; ++p) out += *p == ' ' ? '\n' : *p;
    return out + "\n";
}

// The four glyphs stand in the order the table kind demands, M m W w, and have different widths,
// so that a mixed-up width or order shows in the encoded bytes.
std::string goodTable() {
    return kHeader + glyph("0x4D", "#.# ###") + glyph("0x6D", "## .#") + glyph("0x57", "### #.#") +
           glyph("0x77", "# #");
}

}  // namespace

TEST(GlyphSource, ParsesAndEncodesATable) {
    TableSource t;
    std::string error;
    ASSERT_TRUE(parseTableSource(goodTable(), t, error)) << error;
    EXPECT_EQ(t.id, 514);
    ASSERT_EQ(t.glyphs.size(), 4u);
    EXPECT_EQ(t.glyphs[1].code, 0x6Du);
    EXPECT_EQ(t.glyphs[1].name, "X SOME LETTER");
    const std::vector<std::uint8_t> want = {4, 1,    2,    3, 1,  // header
                                            3, 0xA0, 0xE0,        // M
                                            2, 0xC0, 0x40,        // m
                                            3, 0xE0, 0xA0,        // W
                                            1, 0x80, 0x80};       // w
    // Each glyph is written as its width and then its rows, with the leftmost dot in the highest
    // bit: "#.#" is 1010 0000, or 0xA0. The width is the drawn one, so 'w' gets 1 although the
    // cell is 3 wide.
    EXPECT_EQ(encodeTable(t), want);
}

TEST(GlyphSource, TwoBytesPerRowFillTheSecondByteFromTheLeft) {
    const std::string text =
        "table 265\nglyphs 1\nbytes-per-row 2\nrows 1\nfixed-width 10\ngap 2\n" + glyph("0x20", "#........#");
    TableSource t;
    std::string error;
    ASSERT_TRUE(parseTableSource(text, t, error)) << error;
    // Column 0 is bit 0x80 of the first byte, and column 9 is the second column of the second
    // byte, bit 0x40.
    EXPECT_EQ(encodeTable(t), (std::vector<std::uint8_t>{1, 2, 1, 10, 2, 10, 0x80, 0x40}));
}

TEST(GlyphSource, RefusesMistakenDrawingsWithTheirLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"a row too few",
         kHeader + glyph("0x4D", "#.#") + glyph("0x6D", "## .#") + glyph("0x57", "### #.#") + glyph("0x77", "# #"),
         "line 9: has 1 rows"},
        {"a row too many", kHeader + glyph("0x4D", "#.# ### ###"), "line 12: more rows"},
        {"rows of two widths",
         kHeader + glyph("0x4D", "#.# ##") + glyph("0x6D", "## .#") + glyph("0x57", "### #.#") + glyph("0x77", "# #"),
         "line 9: rows of different lengths"},
        {"wider than the cell",
         kHeader + glyph("0x4D", "#..# ####") + glyph("0x6D", "## .#") + glyph("0x57", "### #.#") +
             glyph("0x77", "# #"),
         "line 9: width 4 does not fit"},
        {"out of order",
         kHeader + glyph("0x6D", "## .#") + glyph("0x4D", "#.# ###") + glyph("0x57", "### #.#") + glyph("0x77", "# #"),
         "line 9: expected the glyph of 0x4d"},
        {"a stray character", kHeader + glyph("0x4D", "#x# ###"), "line 10: a glyph row holds only"},
        {"too few glyphs", kHeader + glyph("0x4D", "#.# ###"), "declares 4 glyphs and draws 1"},
        {"a missing header value", "table 514\nglyphs 4\nrows 2\nfixed-width 3\ngap 1\n",
         "the header lacks \"bytes-per-row\""},
        {"a header value after a glyph", kHeader + glyph("0x4D", "#.# ###") + "gap 2\n",
         "line 12: \"gap\" belongs once"},
        {"a number out of range", "table 514\nglyphs 300\n", "line 2: \"glyphs\" takes a number"},
        {"no set of that number", "table 269\nglyphs 4\nbytes-per-row 1\nrows 2\nfixed-width 3\ngap 1\n",
         "table 269 is no set"},
        {"an unknown line", kHeader + "colour red\n", "line 8: unknown line"},
        {"a nameless glyph", kHeader + "char 0x4D\n", "line 8: a \"char\" line names"},
    };
    // The table and the error text are new for each case, so a message left by an earlier case
    // cannot satisfy a later one.
    for (const Case& c : cases) {
        TableSource t;
        std::string error;
        EXPECT_FALSE(parseTableSource(c.text, t, error)) << c.what;
        // Only a part of the message is compared, so the rest of its wording may change freely.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// An id is 256 times the table kind plus the set: 258 is the main table of set 2, and 770 its
// descenders. 1026 would need a fourth kind and 256 a set 0, so both give no codes.
TEST(GlyphSource, ExpectedCodesFollowTheTableKind) {
    EXPECT_EQ(expectedCodes(258, 3), (std::vector<unsigned>{0x20, 0x21, 0x22}));
    EXPECT_EQ(expectedCodes(514, 4), (std::vector<unsigned>{'M', 'm', 'W', 'w'}));
    EXPECT_EQ(expectedCodes(770, 6), (std::vector<unsigned>{'g', 'j', 'p', 'q', 'y', ','}));
    EXPECT_TRUE(expectedCodes(1026, 4).empty());
    EXPECT_TRUE(expectedCodes(256, 4).empty());
}
