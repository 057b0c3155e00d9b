// Glyph drawing and the font state: bitmaps in their colour bands, the
// double-height rules of 24 and 32 rows, double width, double stroke,
// shadow, fixed width, blanks, descenders, the colour sequences and the
// fitting to a divided display.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vexilsim/model/command_stream.h"
#include "vexilsim/model/display_config.h"
#include "vexilsim/render/dot_dump.h"
#include "vexilsim/render/font_state.h"

namespace vexil::sim {
namespace {

// Starts from the default configuration and replaces just these four fields. The default feature
// mask lacks bit 0x400, so the tests whose shadow dots or columns matter pass 0x7FF.
DisplayConfig displayOf(int columns, int rows, std::uint32_t features = 0x3FF, std::uint32_t fonts = 0x77) {
    DisplayConfig d = defaultDisplayConfig();
    d.columns = columns;
    d.rows = rows;
    d.featureMask = features;
    d.fontMask = fonts;
    return d;
}

// Renders one item at the top left of a fresh image and returns its dump as one string per dot
// row, one character per dot. The image may be larger than the glyph, which lets a test see dots
// that land outside it.
std::vector<std::string> drawn(const GlyphItem& item, int width, int height) {
    DotImage img(width, height);
    drawItem(img, item, 0, 0);
    std::vector<std::string> rows;
    const std::string all = dumpDotRows(img);
    // Relies on a newline after every row, the last one included: without it find() gives npos and
    // nl + 1 wraps round to 0.
    for (std::size_t at = 0; at < all.size();) {
        const auto nl = all.find('\n', at);
        rows.push_back(all.substr(at, nl - at));
        at = nl + 1;
    }
    return rows;
}

// Each call begins with its own colour state at sequence 0, so the result doesn't depend on
// characters drawn before. Tests about the sequence itself keep one ColourState and call
// character() directly.
GlyphItem item(FontState& f, unsigned c, std::uint16_t colour = colour::kRed) {
    ColourState cs{colour, 0};
    return f.character(c, cs);
}

TEST(Glyphs, SetTwoLetterAInItsBands) {
    FontState f(displayOf(120, 24));
    ASSERT_TRUE(f.select(2, 0));
    EXPECT_EQ(drawn(item(f, 'A'), 6, 7),
              (std::vector<std::string>{"001000", "010100", "100010", "100010", "111110", "100010", "100010"}));
    // Rainbow one: red, amber, green; a 7-row glyph has bands of 2, 3 and 2 rows.
    EXPECT_EQ(drawn(item(f, 'A', colour::kRainbowOne), 6, 7),
              (std::vector<std::string>{"001000", "010100", "300030", "300030", "333330", "200020", "200020"}));
    // Set 1 (5 rows): the bands end at rows 2, 4 and 5.
    ASSERT_TRUE(f.select(1, 0));
    // The ends are exclusive: 2, 4, 5 means rows 0-1, 2-3 and row 4 alone.
    EXPECT_EQ(item(f, 'A', colour::kRainbowOne).bandEnds, (std::array<int, 3>{2, 4, 5}));
    EXPECT_EQ(f.lineHeight(), 5);
}

TEST(Glyphs, AdvanceWithWidthGapFixedWidthDoublingStrokeAndShadow) {
    FontState f(displayOf(120, 24, 0x7FF));
    struct Case {
        unsigned attributes;
        unsigned character;
        int advance;
        int offset;
    };
    // The advance is glyph width plus a gap of one: 5 + 1 for 'A', 3 + 1 for 'i'. Fixed width
    // centres the glyph in 5 columns, so 'i' starts at (5 - 3) / 2 = 1. Double width doubles the
    // advance and that offset, giving 12 and 2. Double stroke and shadow each add one column, so
    // both together make 6 + 2 = 8.
    const Case cases[] = {
        {0, 'A', 6, 0},
        {0, 'i', 4, 0},
        {attr::kFixedWidth, 'i', 6, 1},  // centred in the fixed cell of 5
        {attr::kFixedWidth, 'A', 6, 0},
        {attr::kDoubleWidth, 'A', 12, 0},
        {attr::kDoubleWidth | attr::kFixedWidth, 'i', 12, 2},
        {attr::kDoubleStroke, 'A', 7, 0},
        {attr::kShadow, 'A', 7, 0},
        {attr::kDoubleStroke | attr::kShadow, 'A', 8, 0},
        {0, ' ', 4, 0},
        {attr::kFixedWidth, ' ', 6, 1},
        {0, 0xAB, 2, 0},  // one column (plus the gap) unless fixed width
    };
    // The attributes live in the font state, so select() has to come before each character is
    // built.
    for (const auto& c : cases) {
        ASSERT_TRUE(f.select(2, c.attributes));
        const GlyphItem g = item(f, c.character);
        EXPECT_EQ(g.advance, c.advance) << "attributes " << c.attributes << " char " << c.character;
        EXPECT_EQ(g.glyphOffset, c.offset) << "attributes " << c.attributes << " char " << c.character;
    }
}

TEST(Glyphs, BlanksAreNeverDrawnAndDoNotCountInTheColourSequence) {
    FontState f(displayOf(120, 24));
    ASSERT_TRUE(f.select(2, 0));
    ColourState cs{colour::kRainbowTwo, 0};
    // All three blanks share the colour state with the letters that follow, so a blank that
    // wrongly took a sequence step would shift the colours expected for 'A'.
    for (unsigned c : {unsigned{' '}, unsigned{'~'}, 0xABu}) {
        const GlyphItem g = f.character(c, cs);
        EXPECT_FALSE(g.glyph.drawn);
        DotImage img(8, 7);
        drawItem(img, g, 0, 0);
        EXPECT_EQ(img, DotImage(8, 7)) << c;
    }
    EXPECT_EQ(cs.sequence, 0);
    const GlyphItem a = f.character('A', cs);
    const GlyphItem b = f.character('B', cs);
    // Band b at step s gets 11 + (s + b) % 3. Step 0 gives 11, 12, 13 and step 1 gives 12, 13, 11.
    EXPECT_EQ(a.colours, (std::array<std::uint8_t, 3>{11, 12, 13}));
    EXPECT_EQ(b.colours, (std::array<std::uint8_t, 3>{12, 13, 11}));
    EXPECT_EQ(cs.sequence, 2);
}

// The second argument is the sequence step, the third the number of colours to cycle through.
// Rainbow one and a plain colour ignore the step. Mix gives all bands 11 + step % colours: with
// three colours step 2 is 13 and step 3 is back at 11, with eight colours step 7 is 18.
TEST(Glyphs, ColourSequences) {
    using A = std::array<std::uint8_t, 3>;
    EXPECT_EQ(bandColours(colour::kRainbowOne, 5, 3), (A{11, 13, 12}));
    EXPECT_EQ(bandColours(colour::kRainbowTwo, 2, 3), (A{13, 11, 12}));
    EXPECT_EQ(bandColours(colour::kRainbowTwo, 3, 3), (A{11, 12, 13}));
    EXPECT_EQ(bandColours(colour::kMix, 2, 3), (A{13, 13, 13}));
    EXPECT_EQ(bandColours(colour::kMix, 3, 3), (A{11, 11, 11}));
    EXPECT_EQ(bandColours(colour::kMix, 7, 8), (A{18, 18, 18}));
    EXPECT_EQ(bandColours(colour::kDimGreen, 0, 8), (A{15, 15, 15}));
}

TEST(Glyphs, DoubleWidthDoublesEveryColumn) {
    FontState f(displayOf(120, 24, 0x3FF));
    ASSERT_TRUE(f.select(2, attr::kDoubleWidth));
    const auto rows = drawn(item(f, 'A'), 12, 7);
    // The dot at column 2 becomes columns 4 and 5. In row 4 the five solid columns become ten, and
    // the doubled gap leaves two dark ones.
    EXPECT_EQ(rows[0], "000011000000");
    EXPECT_EQ(rows[4], "111111111100");
}

TEST(Glyphs, DoubleStrokeDrawsTwiceUnlessASubstituteExists) {
    FontState f(displayOf(120, 24));
    // Set 4 has no double-stroke table: M twice, one column apart.
    ASSERT_TRUE(f.select(4, 0));
    const auto plain = drawn(item(f, 'M'), 8, 7);
    ASSERT_TRUE(f.select(4, attr::kDoubleStroke));
    const GlyphItem heavy = item(f, 'M');
    EXPECT_TRUE(heavy.glyph.doubleStroke);
    const auto twice = drawn(heavy, 8, 7);
    // A dot is lit if the plain glyph has it or has its left neighbour, which is the plain glyph
    // laid over itself one column to the right.
    for (std::size_t y = 0; y < 7; ++y) {
        for (std::size_t x = 0; x < 8; ++x) {
            const bool want = plain[y][x] == '1' || (x > 0 && plain[y][x - 1] == '1');
            EXPECT_EQ(twice[y][x] == '1', want) << y << "," << x;
        }
    }
    // Set 2 has one: the substitute is drawn once and gets no extra column.
    ASSERT_TRUE(f.select(2, attr::kDoubleStroke));
    const GlyphItem sub = item(f, 'M');
    EXPECT_EQ(sub.glyph.table, CharsetTableKind::DoubleStroke);
    EXPECT_FALSE(sub.glyph.doubleStroke);
    // The general rule adds a column for double stroke, so this equality fails if the substitute
    // is treated as drawn twice.
    EXPECT_EQ(sub.advance, sub.glyph.width + sub.glyph.gap);
}

TEST(Glyphs, ShadowLiesOneColumnRightInItsColour) {
    FontState f(displayOf(120, 24, 0x7FF));
    struct Case {
        std::uint16_t colour;
        char shadow;  // dump character
    };
    // Red and green swap, and so do dim red and dim green, while amber gets a red shadow. Rainbow
    // one gets green in both rows checked, though they lie in different bands: the shadow doesn't
    // follow the bands.
    const Case cases[] = {{colour::kRed, '2'},      {colour::kRainbowOne, '2'}, {colour::kDimRed, '5'},
                          {colour::kDimGreen, '4'}, {colour::kGreen, '1'},      {colour::kAmber, '1'}};
    for (const auto& c : cases) {
        ASSERT_TRUE(f.select(2, attr::kShadow));
        const auto rows = drawn(item(f, 'A', c.colour), 8, 7);
        // Row 0 of 'A' is one dot at column 2: the shadow shows at column 3.
        EXPECT_EQ(rows[0][3], c.shadow) << c.colour;
        // The column left of the dot stays dark, so the shadow falls to the right only.
        EXPECT_EQ(rows[0][1], '0');
        // Row 4 is solid: only its last shadow column shows.
        EXPECT_EQ(rows[4][5], c.shadow);
    }
    // The flashing attribute has to reach both layers, or a steady shadow would remain visible in
    // the dark phase.
    ASSERT_TRUE(f.select(2, attr::kShadow | attr::kFlashing));
    EXPECT_EQ(drawn(item(f, 'A'), 8, 7)[0].substr(2, 2), "bc");  // flashing red, flashing green shadow
}

// Which glyph row each drawn row repeats under the double-height rules.
std::vector<int> expectedRowMap(int lineHeight) {
    // Entry y is the glyph row expected at drawn row y. For 24 rows nine glyph rows appear twice
    // and six once: 18 + 6 = 24. For 32 rows thirteen appear twice and two three times: 26 + 6 =
    // 32. Any other height gives plain doubling, 30 entries.
    std::vector<int> map;
    for (int r = 0; r < 15; ++r) {
        int times = 2;
        if (lineHeight == 24) {
            times = (r == 0 || r == 1 || r == 5 || r == 6 || r == 8 || r == 9 || r == 10 || r == 13 || r == 14) ? 2 : 1;
        } else if (lineHeight == 32 && (r == 3 || r == 12)) {
            times = 3;
        }
        for (int k = 0; k < times; ++k) map.push_back(r);
    }
    return map;
}

TEST(Glyphs, DoubleHeightOfFifteenRowsFillsTwentyFourOrThirtyTwoRows) {
    struct Case {
        int rows;
        std::uint32_t features;
        int lineHeight;
        bool doubled;
    };
    const Case cases[] = {
        {24, 0x3FF, 24, true},                          // 0x0200: 30 becomes the display's 24
        {32, 0x3FF, 32, true},                          // and 32
        {24, 0x1FF, 15, false},                         // without it 30 is too tall: double height is cancelled
        {32, 0x1FF, 30, true},  {40, 0x3FF, 40, true},  // other heights: plain doubling within the line
    };
    // select() succeeds in every case, also where double height is cancelled, so the outcome must
    // be read from the line height and the attributes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        FontState f(displayOf(120, c.rows, c.features));
        ASSERT_TRUE(f.select(9, attr::kDoubleHeight));
        EXPECT_EQ(f.lineHeight(), c.lineHeight);
        EXPECT_EQ((f.attributes() & attr::kDoubleHeight) != 0, c.doubled);
        // Only lines of 24 and 32 rows have a special row map; the others are checked by height
        // and attribute alone.
        if (!c.doubled || (c.lineHeight != 24 && c.lineHeight != 32)) continue;
        const GlyphItem g = item(f, 'W');
        // Two rows more than the line, so that a glyph drawn too tall shows up in the first row
        // below it.
        const auto rows = drawn(g, 20, c.lineHeight + 2);
        const std::vector<int> map = expectedRowMap(c.lineHeight);
        ASSERT_EQ(static_cast<int>(map.size()), c.lineHeight);
        for (int y = 0; y < c.lineHeight; ++y) {
            std::string want;
            for (int x = 0; x < 20; ++x) want += g.glyph.dot(map[static_cast<std::size_t>(y)], x) ? '1' : '0';
            EXPECT_EQ(rows[static_cast<std::size_t>(y)], want) << "row " << y;
        }
        EXPECT_EQ(rows[static_cast<std::size_t>(c.lineHeight)], std::string(20, '0'));
    }
}

TEST(Glyphs, TrueDescendersHangBelowTheBaseline) {
    FontState f(displayOf(120, 24));
    ASSERT_TRUE(f.select(2, attr::kTrueDescenders));
    // Seven rows above the baseline plus two below. Both figures describe the font as selected,
    // before any character is asked for.
    EXPECT_EQ(f.lineHeight(), 9);
    EXPECT_EQ(f.descent(), 2);
    const GlyphItem g = item(f, 'g');
    const GlyphItem a = item(f, 'A');
    EXPECT_EQ(g.glyph.table, CharsetTableKind::Descenders);
    EXPECT_EQ(g.glyph.rows, 9);
    EXPECT_EQ(a.ascent, 7);  // both start at the same top row
    EXPECT_EQ(g.ascent, 7);
    // Set 4 has no descender table: the line stays 7 rows.
    ASSERT_TRUE(f.select(4, attr::kTrueDescenders));
    EXPECT_EQ(f.lineHeight(), 7);
}

// Font mask 0x0C selects this behaviour. Set 6 doesn't fit in 7 rows in the fitting test below,
// which uses mask 0x77, yet its line is 7 here: the pitch replaces the set's own height.
TEST(Glyphs, CharacterMatrixLinesTakeTheFixedPitch) {
    FontState eight(displayOf(96, 8, 0x3FF, 0x0C));
    ASSERT_TRUE(eight.select(2, 0));
    EXPECT_EQ(eight.lineHeight(), 8);
    FontState sixteen(displayOf(96, 16, 0x3FF, 0x0C));
    ASSERT_TRUE(sixteen.select(6, 0));
    EXPECT_EQ(sixteen.lineHeight(), 7);
}

// The third argument of select() is the height available. Double height is dropped first, then
// true descenders, and only then is a smaller set tried, repeatedly if needed.
TEST(FontState, FittingStepsDownUntilTheLineFits) {
    struct Case {
        int set;
        unsigned attributes;
        int height;
        bool fits;
        int set2;
        unsigned attributes2;
    };
    const Case cases[] = {
        {2, attr::kDoubleHeight, 16, true, 2, attr::kDoubleHeight},  // 14 fits: nothing to do
        {9, attr::kDoubleHeight, 16, true, 9, 0},                    // 30 -> drop double height -> 15
        {2, attr::kTrueDescenders, 8, true, 2, 0},
        {2, 0, 6, false, 2, 0},  // descenders already off: give up
        {4, 0, 6, true, 1, 0},
        {12, 0, 8, true, 3, 0},
        {11, 0, 8, true, 2, 0},
        {10, 0, 12, true, 8, 0},
        {10, 0, 8, true, 3, 0},  // 10 -> 8 -> 3
        {6, 0, 7, false, 6, 0},  // sets 5-7 stop
    };
    for (const auto& c : cases) {
        // A new state for each case, on a display taller than any height in the table, so that the
        // height passed to select() is the limit that counts.
        FontState f(displayOf(120, 32));
        EXPECT_EQ(f.select(c.set, c.attributes, c.height), c.fits) << "set " << c.set << " in " << c.height;
        // A failed fit still leaves a set and attributes selected, so these are checked for the
        // false cases too.
        EXPECT_EQ(f.set(), c.set2) << "set " << c.set << " in " << c.height;
        EXPECT_EQ(f.attributes(), c.attributes2) << "set " << c.set << " in " << c.height;
    }
}

}  // namespace
}  // namespace vexil::sim
