// Pages as the renderer builds them, checked through the dot dump: centring,
// line breaking, the divided display, middle, strings, pictures, picture
// pages, hold lengths, start values and the automatic mode.
#include <gtest/gtest.h>

#include "render_fixture.h"
#include "vexilsim/charsets/palette.h"
#include "vexilsim/render/auto_mode_list.h"
#include "vexilsim/render/durations.h"

namespace vexil::sim::testing {
namespace {

// Fields in the order the tests vary them: width, height, number of colours, mode mask, feature
// mask and the value that selects a character matrix. Most tests below change one of them against
// this one.
const DisplayConfig kSmall = display("T,32,16,3,3FFF,3FF,77");

// For payloads of more than one command: the text first, then the strings or pictures it calls by
// label. Tests with a text alone use textPacket.
std::string packetOf(const std::vector<std::string>& commands) {
    return signproto::writePacket(signproto::Notation::Raw, 'Z', "00", commands);
}

// The literals are cut after each escape because a hex escape takes in every hex digit that
// follows: "\x1B0b" in one piece would be a single, overlong character. HI is 10 columns wide with
// the gap after its last letter, so it starts at column (32 - 10) / 2 = 11. The 9 spare rows split
// into 5 above and 4 below.
TEST(Pages, HoldPageOfSetTwoTextIsCentred) {
    Sim s(textPacket("\x1B"
                     "0b\x1C"
                     "1HI"),
          kSmall);
    s.tick();
    EXPECT_EQ(s.dots(), R"(frame 1 columns 32 rows 16
00000000000000000000000000000000
00000000000000000000000000000000
00000000000000000000000000000000
00000000000000000000000000000000
00000000000000000000000000000000
00000000000100010111000000000000
00000000000100010010000000000000
00000000000100010010000000000000
00000000000111110010000000000000
00000000000100010010000000000000
00000000000100010010000000000000
00000000000100010111000000000000
00000000000000000000000000000000
00000000000000000000000000000000
00000000000000000000000000000000
00000000000000000000000000000000
)");
}

TEST(Pages, LinesBreakAtSpacesAndTildes) {
    // "AB CD" fills the first line with its space; 'E' does not fit, so the
    // line ends at that space. The second line's '~' is a blank.
    const char* kText = "\x1B"
                        "0b\x1C"
                        "2AB CD EF~GH";
    struct Case {
        DisplayConfig display;
        const char* rows;
    };
    // The two masks differ only in bit 0x100. With it the space takes 4 columns, so the first line
    // is 28 wide with its last gap and starts at column 2. Without it each cell is 6 wide, the
    // line takes 30 and starts at column 0. Both lines of 7 rows touch, with one dark row above
    // and one below.
    const Case cases[] = {
        {kSmall, R"(00000000000000000000000000000000
00002000222200000002220022220000
00020200020020000020002002002000
00200020020020000020000002002000
00200020022200000020000002002000
00222220020020000020000002002000
00200020020020000020002002002000
00200020222200000002220022220000
00222220222220000002220020002000
00200000200000000020002020002000
00200000200000000020000020002000
00222200222200000020000022222000
00200000200000000020022020002000
00200000200000000020002020002000
00222220200000000002220020002000
00000000000000000000000000000000
)"},
        // Without switchable fixed width: every cell fixed, lines from the left.
        {display("T,32,16,3,3FFF,2FF,77"), R"(00000000000000000000000000000000
00200022220000000002220022220000
02020002002000000020002002002000
20002002002000000020000002002000
20002002220000000020000002002000
22222002002000000020000002002000
20002002002000000020002002002000
20002022220000000002220022220000
22222022222000000002220020002000
20000020000000000020002020002000
20000020000000000020000020002000
22220022220000000020000022222000
20000020000000000020022020002000
20000020000000000020002020002000
22222020000000000002220020002000
00000000000000000000000000000000
)"},
    };
    for (const auto& c : cases) {
        Sim s(textPacket(kText), c.display);
        s.tick();
        EXPECT_EQ(s.rows(), c.rows) << c.display.featureMask;
    }
}

TEST(Pages, ALongWordBreaksWhereItStopsFitting) {
    Sim s(textPacket("\x1B"
                     "0b\x1C"
                     "1ABCDEFGHIJ"),
          kSmall);  // 10 x 6 columns > 32
    s.tick();
    // The 30 columns leave one at each side, so the cell of 'A' begins at column 1 and its tip,
    // two columns in, lies in column 3.
    const auto rows = s.rowList();
    // Two lines of 7 rows: "ABCDE" (30 columns) and "FGHIJ".
    EXPECT_EQ(rows[1].substr(0, 4), "0001");
    // The lines take rows 1 to 7 and 8 to 14; a lit row 8 shows that the rest of the word went to
    // a second line and was not cut off.
    EXPECT_NE(rows[8].find('1'), std::string::npos);
    EXPECT_EQ(rows[15], std::string(32, '0'));
}

TEST(Pages, ABlankBeforeAWordThatMustWrapLeavesNoEmptyLine) {
    // A line that holds only a blank before a word too long for it: the
    // blank goes, the word breaks as it would without it (an empty first
    // line would leave the whole hold page dark).
    struct Case {
        const char* text;
        const char* same;
    };
    // Each text is paired with the same text less one blank, and both must give the same page.
    const Case cases[] = {
        {"\x1B"
         "0b\x1C"
         "1 ABCDEFGHIJ",
         "\x1B"
         "0b\x1C"
         "1ABCDEFGHIJ"},
        {"\x1B"
         "0b\x1C"
         "1ABCDE  FGHIJK",
         "\x1B"
         "0b\x1C"
         "1ABCDE FGHIJK"},
    };
    for (const auto& c : cases) {
        Sim s(textPacket(c.text), kSmall);
        s.tick();
        Sim same(textPacket(c.same), kSmall);
        same.tick();
        // Two dark pages would also be equal, so the page must first be shown to have lit dots.
        EXPECT_NE(s.rows().find('1'), std::string::npos) << c.text;
        EXPECT_EQ(s.rows(), same.rows()) << c.text;
        // The page must also last as long as its twin, not only look like it.
        EXPECT_EQ(s.tickToNextPage(), same.tickToNextPage()) << c.text;
    }
}

TEST(Pages, WithLineOverflowAWordTooLongScrollsInstead) {
    const std::string text = "\x1B"
                             "0b\x1C"
                             "1ABCDEFGHIJ";
    // The control: without bit 0x800 of the feature mask the same word is broken into lines and
    // the page stays in the hold mode, 1.
    Sim plain(textPacket(text), kSmall);
    plain.tick();
    EXPECT_EQ(plain.renderer().currentMode(), 1);
    Sim overflow(textPacket(text), display("T,32,16,3,3FFF,BFF,77"));
    overflow.tick();
    EXPECT_EQ(overflow.renderer().currentMode(), 2);
    // A text that fits keeps its mode.
    Sim fits(textPacket("\x1B"
                        "0b\x1C"
                        "1AB CD EF"),
             display("T,32,16,3,3FFF,BFF,77"));
    fits.tick();
    EXPECT_EQ(fits.renderer().currentMode(), 1);
}

TEST(Pages, HoldLengthOfTwentyCharactersAtSpeedFour) {
    // 20 characters on 120 x 24 at speed 4: 10 x ((20 + 5 + 3) / 2) + 1.
    Sim s(textPacket("\x1B"
                     "0b\x1C"
                     "1ABCDEFGHIJ KLMNOPQRS"));
    s.tick();
    EXPECT_EQ(s.renderer().currentMode(), 1);
    // The first tick above already showed frame 1 of the page, so 141 more ticks reach the first
    // frame of the next one.
    EXPECT_EQ(s.tickToNextPage(), 141);  // the next page starts on frame 142
}

TEST(Durations, SpeedsAndHoldValues) {
    struct Case {
        int speed, m, frames;
    };
    // Up to speed 5 each step halves the factor of m: 40, 20, 10, 5, 2.5, plus one frame. The
    // division comes before the factor 10 and drops the remainder: at speed 4, m = 27 gives 10 x
    // 13 + 1 = 131, not 136. Speed 6 leaves the one frame, a large value such as 300 is the frame
    // count itself, and m = 0 still gives one frame.
    const Case cases[] = {{1, 28, 1121}, {2, 28, 561}, {3, 28, 281},   {4, 28, 141}, {4, 27, 131},
                          {5, 28, 71},   {6, 28, 1},   {300, 28, 300}, {4, 0, 1}};
    for (const auto& c : cases) EXPECT_EQ(holdFrames(c.speed, c.m), c.frames) << c.speed << " " << c.m;
    EXPECT_EQ(pageMeasure(20, 120, 24), 28);
    // No characters measure 0, not 0 + 5 + 3 = 8, so such a page holds for a single frame.
    EXPECT_EQ(pageMeasure(0, 120, 24), 0);
}

// The character after the escape picks the position: '"' top, '&' bottom, '0' fill. Each message
// has its own colour, so a digit in the dump tells which message a dot belongs to.
TEST(Pages, TopThenBottomDivideTheDisplayAndFillJoinsItAgain) {
    Sim s(textPacket("\x1B\"b\x1C"
                     "1TOP\x1B&b\x1C"
                     "2LOW\x1B"
                     "0b\x1C"
                     "3FILL"),
          display("T,40,32,3,3FFF,3FF,77"));
    s.tick();
    EXPECT_EQ(s.renderer().splitHeight(), 7);  // cut to the top page's own height
    EXPECT_EQ(s.renderer().currentArea(), (DotRect{0, 0, 40, 7}));
    // The hold length is measured on the page's own area, not the whole display: 3 characters + 40
    // / 7 + 3 = 11, and 10 x (11 / 2) + 1 = 51. The full 32 rows would give 31.
    EXPECT_EQ(s.tickToNextPage(), 51);
    EXPECT_EQ(s.renderer().currentArea(), (DotRect{0, 7, 40, 25}));
    const auto rows = s.rowList();
    // TOP stays lit while LOW is shown, and LOW starts at the first row of its area instead of
    // being centred in the 25 rows.
    const std::string want = R"(0000000000011111001110011110000000000000
0000000000000100010001010001000000000000
0000000000000100010001010001000000000000
0000000000000100010001011110000000000000
0000000000000100010001010000000000000000
0000000000000100010001010000000000000000
0000000000000100001110010000000000000000
0000000000020000002220020002000000000000
0000000000020000020002020002000000000000
0000000000020000020002020002000000000000
0000000000020000020002020202000000000000
0000000000020000020002020202000000000000
0000000000020000020002022022000000000000
0000000000022222002220020002000000000000
)";
    std::string top;
    for (int y = 0; y < 14; ++y) top += rows[static_cast<std::size_t>(y)] + "\n";
    EXPECT_EQ(top, want);
    for (std::size_t y = 14; y < rows.size(); ++y) EXPECT_EQ(rows[y], std::string(40, '0')) << y;

    // The bottom area is 25 rows high: 3 + 40 / 25 + 3 = 7, and 10 x (7 / 2) + 1 = 31.
    EXPECT_EQ(s.tickToNextPage(), 31);
    EXPECT_EQ(s.renderer().splitHeight(), 32);
    EXPECT_EQ(s.renderer().currentArea(), (DotRect{0, 0, 40, 32}));
    const auto after = s.rowList();
    EXPECT_EQ(after[0], std::string(40, '0'));                         // the top message is gone
    EXPECT_EQ(after[13], "0000000003333303330300000300000000000000");  // FILL centred in 32 rows
}

// With no top page to take a height from, the split falls at row 8. The three lines take 21 of the
// 32 rows, so centred they reach above that row, and the check for leftover dots covers both parts
// of the display.
TEST(Pages, BottomOnAnUndividedDisplaySplitsAtEightAndClears) {
    Sim s(textPacket("\x1B"
                     "0b\x1C"
                     "1A\x0D"
                     "B\x0D"
                     "C\x1B&b\x1C"
                     "2D"),
          display("T,40,32,3,3FFF,3FF,77"));
    s.tick();
    EXPECT_NE(s.rows().find('1'), std::string::npos);
    s.tickToNextPage();
    EXPECT_EQ(s.renderer().splitHeight(), 8);
    EXPECT_EQ(s.renderer().currentArea(), (DotRect{0, 8, 40, 24}));
    EXPECT_EQ(s.rows().find('1'), std::string::npos);  // the fill page was cleared
    EXPECT_NE(s.rowList()[8].find('2'), std::string::npos);
}

// A carriage return would start a second line on a fill page; here it starts a second page. Each
// page must match a fill page holding that line alone.
TEST(Pages, MiddleTakesOneLinePerPage) {
    Sim s(textPacket("\x1B b\x1C"
                     "1AB\x0D"
                     "CD"),
          kSmall);
    s.tick();
    const std::string first = s.rows();
    s.tickToNextPage();
    const std::string second = s.rows();
    Sim ab(textPacket("\x1B"
                      "0b\x1C"
                      "1AB"),
           kSmall);
    ab.tick();
    Sim cd(textPacket("\x1B"
                      "0b\x1C"
                      "1CD"),
           kSmall);
    cd.tick();
    EXPECT_EQ(first, ab.rows());
    EXPECT_EQ(second, cd.rows());
}

TEST(Pages, StringsAreInsertedAndNestedCallsIgnored) {
    // T is stored with text of its own, so following the nested call would put ZZZ on the page; a
    // missing T could not show the difference.
    const std::string payload = packetOf({"AA\x1B"
                                          "0b\x1C"
                                          "1A\x10SB\x10QC",
                                          "GSX\x10TY", "GTZZZ"});
    Sim s(payload, kSmall);
    s.tick();
    // S inserts "XY" (its call of T is ignored); Q is not stored: nothing.
    Sim want(textPacket("\x1B"
                        "0b\x1C"
                        "1AXYBC"),
             kSmall);
    want.tick();
    EXPECT_EQ(s.rows(), want.rows());
}

TEST(Pages, PicturesAreDrawnRowByRowUpToTheirRowEnds) {
    // 3 rows of 4: the second row is sent with two dots only.
    const std::string payload = packetOf({"AA\x1B"
                                          "0b\x1C"
                                          "1\x14P",
                                          "IP0304"
                                          "1230\r"
                                          "11\r"
                                          "2828\r"});
    // The digits after the label are rows, then columns. The 4 columns start at (16 - 4) / 2 = 6,
    // and the 5 spare rows split into 3 above and 2 below.
    Sim s(payload, display("T,16,8,8,3FFF,3FF,77"));
    s.tick();
    EXPECT_EQ(s.rows(), R"(0000000000000000
0000000000000000
0000000000000000
0000001230000000
0000001100000000
0000002828000000
0000000000000000
0000000000000000
)");
    // Called while flashing is on (before it is stored): flashing colours.
    const std::string flashing = packetOf({"AA\x1B"
                                           "0b\x07"
                                           "1\x14P",
                                           "IP0102"
                                           "31\r"});
    Sim f(flashing, display("T,16,8,8,3FFF,3FF,77"));
    f.tick();
    // The stored colours 3 and 1 come out as d and b in the dump.
    EXPECT_EQ(f.rowList()[4], "0000000db0000000");
}

TEST(Pages, YellowPictureDotsShowAmberOnAThreeColourDisplay) {
    const std::string payload = packetOf({"AA\x1B"
                                          "0b\x14P",
                                          "IP0101"
                                          "8\r"});
    for (int colours : {3, 8, 1}) {
        Sim s(payload, display("T,16,8," + std::to_string(colours) + ",3FFF,3FF,77"));
        s.tick();
        EXPECT_EQ(s.rowList()[4][8], '8');                             // the dot keeps its index
        const int shown = colours == 3 ? 13 : colours == 8 ? 18 : 11;  // amber, yellow, red
        const auto palette = createPalette();
        // Stops the test here, since the next line reads through the palette and must not do so
        // when it is empty.
        ASSERT_TRUE(palette);
        const PaletteEntry& e = palette->entries[static_cast<std::size_t>(shown)];
        // Dot and pixel share the coordinates (8, 4), which holds only while a dot is drawn one
        // pixel wide and high.
        EXPECT_EQ(s.screen().pixel(8, 4), makeRgb32(e.red, e.green, e.blue)) << colours;
    }
}

TEST(Pages, APicturePageHoldsForTenTimesItsValue) {
    const std::string payload = packetOf({"AA\x1B"
                                          "0b\x1C"
                                          "1AB\x1F"
                                          "CLOGO     0005CD",
                                          "MLOGO     00020002"
                                          "11\r"
                                          "11\r"});
    Sim s(payload, kSmall);
    s.tick();
    EXPECT_NE(s.rows().find('1'), std::string::npos);  // "AB" first
    // Ends the "AB" page, so the next call counts the ticks of the picture page alone.
    s.tickToNextPage();
    EXPECT_EQ(s.tickToNextPage(), 50);  // the picture page: 5 x 10 frames
    Sim cd(textPacket("\x1B"
                      "0b\x1C"
                      "1CD"),
           kSmall);
    cd.tick();
    EXPECT_EQ(s.rows(), cd.rows());  // then the rest of the text
}

TEST(Pages, StartValuesFollowTheDisplay) {
    // Single colour: red without any colour code.
    Sim red(textPacket("\x1B"
                       "0bA"),
            display("T,32,16,1,3FFF,3FF,77"));
    red.tick();
    EXPECT_NE(red.rows().find('1'), std::string::npos);
    EXPECT_EQ(red.rows().find_first_of("2345678"), std::string::npos);
    // 8 rows: set 5, whose 8 rows fill the display ('|' from the top, the
    // tail of 'g' in the last row).
    Sim eight(textPacket("\x1B"
                         "0b\x1C"
                         "1|g"),
              display("T,32,8,3,3FFF,3FF,77"));
    eight.tick();
    EXPECT_NE(eight.rowList()[0].find('1'), std::string::npos);
    EXPECT_NE(eight.rowList()[7].find('1'), std::string::npos);
}

// Centred, 'A' would take rows 5 to 11, leaving row 0 dark and row 7 lit. Here it takes rows 0 to
// 6, so both checks fail if centring comes back.
TEST(Pages, CharacterMatrixLinesAreNotCentredVertically) {
    Sim s(textPacket("\x1B"
                     "0b\x1C"
                     "1A"),
          display("T,48,16,3,3FFF,3FF,0C"));
    s.tick();
    const auto rows = s.rowList();
    EXPECT_NE(rows[0].find('1'), std::string::npos);
    EXPECT_EQ(rows[7], std::string(48, '0'));
}

TEST(AutoModes, ListFollowsTheModeMask) {
    using V = std::vector<int>;
    EXPECT_EQ(AutoModeList(0).modes(), V{});
    // One bit can admit several modes, and a mode can stand in the list more than once. The
    // entries keep the order they have in the full list below.
    EXPECT_EQ(AutoModeList(0x10).modes(), (V{10, 11, 14, 15, 14, 15, 13, 12, 13, 12, 10, 11}));
    EXPECT_EQ(AutoModeList(0x7FFF).modes(), (V{23, 10, 11, 19, 20, 9,  8,  4,  5,  24, 14, 15, 14, 15, 22, 19,
                                               25, 13, 12, 13, 12, 21, 17, 17, 22, 25, 10, 11, 18, 20, 20}));
    AutoModeList l(0x0100);
    EXPECT_EQ(l.next(), 19);
    EXPECT_EQ(l.next(), 19);
    EXPECT_EQ(l.next(), 19);  // wraps
    AutoModeList none(0);
    // An empty list has nothing to take in turn and falls back to mode 1, hold.
    EXPECT_EQ(none.next(), 1);
}

TEST(AutoModes, MaskZeroAlwaysHoldsAndTheDefaultTakesTheListInTurn) {
    Sim zero(textPacket("\x1B"
                        "0oABC"),
             display("T,120,24,3,0,3FF,77"));
    for (int page = 0; page < 4; ++page) {
        // No tick comes before the loop, so the first call reaches the text's first page.
        zero.tickToNextPage();
        EXPECT_EQ(zero.renderer().currentMode(), 1) << page;
    }
    // The text fits one page, so each repeat takes the next mode of the list, and the short hold
    // keeps the run brief.
    Sim all(textPacket("\x1B"
                       "0o\x09"
                       "ABC"));  // speed 6: one frame of hold
    std::vector<int> seen;
    for (int page = 0; page < 6; ++page) {
        all.tickToNextPage();
        seen.push_back(all.renderer().currentMode());
    }
    // The same six modes that open the list for mask 0x7FFF above.
    EXPECT_EQ(seen, (std::vector<int>{23, 10, 11, 19, 20, 9}));
}

}  // namespace
}  // namespace vexil::sim::testing
