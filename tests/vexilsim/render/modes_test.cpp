// The display modes, through the dot dump: every transition ends with the
// page where hold puts it; horizontal scroll after k frames and its end on
// the flashing phase; a wipe and a roll half-way; scroll's line holds;
// flashing dots 25 frames lit and 25 dark; flash and hold without text;
// twinkle's holes; colour cycle's rows; the starburst.
#include <string>

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace vexil::sim::testing {
namespace {

const DisplayConfig kAllModes = display("Q,120,24,3,7FFF,3FF,77");

// A page held at speed 1 (401 frames), long enough for any transition.
std::string longPage(const std::string& modeBytes, const std::string& text = "AB CD") {
    return textPacket("\x1B"
                      "0" +
                      modeBytes +
                      "\x15\x1C"
                      "1" +
                      text);
}

std::string holdRows(const std::string& text = "AB CD", DisplayConfig d = kAllModes) {
    Sim s(longPage("b", text), d);
    s.tick();
    return s.rows();
}

TEST(Modes, EveryTransitionEndsWithThePageWhereHoldPutsIt) {
    const std::string want = holdRows();
    const char* modes[] = {"c", "e", "f", "g",  "h",  "p",  "q",  "i",  "j",  "k",
                           "l", "r", "s", "n1", "n2", "n3", "n4", "n5", "n6", "n7"};
    for (const char* m : modes) {
        Sim s(longPage(m), kAllModes);
        s.tick(300);
        EXPECT_EQ(s.renderer().pageCount(), 1u) << m;
        if (std::string(m) == "c") {
            // Flash: the same page in its flashing twins.
            std::string flashing = want;
            for (char& ch : flashing)
                if (ch == '1') ch = 'b';
            EXPECT_EQ(s.rows(), flashing) << m;
        } else {
            EXPECT_EQ(s.rows(), want) << m;
        }
    }
}

TEST(Modes, HorizontalScrollAfterKFrames) {
    // "HI" is 10 columns; hold centres it at column 55.
    Sim h(longPage("b", "HI"), kAllModes);
    h.tick();
    const auto page = h.rowList();
    for (int k : {1, 2, 9, 21, 100}) {
        Sim s(longPage("a", "HI"), kAllModes);
        s.tick(k);
        const int in = (k + 1) / 2;  // one column every other frame
        const auto rows = s.rowList();
        for (std::size_t y = 0; y < rows.size(); ++y) {
            std::string want(120, '0');
            for (int j = 0; j < in; ++j) {
                const int x = 120 - in + j;
                if (j < 10) want[static_cast<std::size_t>(x)] = page[y][static_cast<std::size_t>(55 + j)];
            }
            ASSERT_EQ(rows[y], want) << "k " << k << " row " << y;
        }
    }
}

TEST(Modes, HorizontalScrollEndsOnlyInTheFlashingPhasesOnHalf) {
    struct Case {
        const char* text;
        int frames;
    };
    // The line passes after 2 (width + 120) - 1 frames: for "HI" (10) that
    // is frame 259, in an "on" half; for "HIHI" (20) frame 279 falls in the
    // dark half 276-300, so the page lasts until frame 301.
    const Case cases[] = {{"HI", 259}, {"HIHI", 301}};
    for (const auto& c : cases) {
        Sim s(textPacket(std::string("\x1B"
                                     "0a\x1C"
                                     "1") +
                         c.text),
              kAllModes);
        s.tick();
        EXPECT_EQ(s.tickToNextPage(), c.frames) << c.text;
    }
}

TEST(Modes, WipeAndRollHalfWay) {
    const std::string text = "ABCDEFGHIJKLMNOPQRST";  // wide enough to reach both halves
    Sim h(longPage("b", text), kAllModes);
    h.tick();
    const auto page = h.rowList();

    // Wipe right, 15 of 30 steps: the left 60 columns drawn, nothing moved.
    Sim wipe(longPage("l", text), kAllModes);
    wipe.tick(29);
    const auto w = wipe.rowList();
    for (std::size_t y = 0; y < w.size(); ++y) {
        EXPECT_EQ(w[y].substr(0, 60), page[y].substr(0, 60)) << y;
        EXPECT_EQ(w[y].substr(60), std::string(60, '0')) << y;
    }

    // Roll up, 12 of 24 steps: the page's top 12 rows have risen into the
    // bottom half.
    Sim roll(longPage("e", text), kAllModes);
    roll.tick(23);
    const auto r = roll.rowList();
    for (std::size_t y = 0; y < 12; ++y) {
        EXPECT_EQ(r[y], std::string(120, '0')) << y;
        EXPECT_EQ(r[y + 12], page[y]) << y;
    }
}

TEST(Modes, ScrollBringsLinesUpFromTheBottomAndHoldsEach) {
    Sim h(longPage("b", "AB"), kAllModes);
    h.tick();
    const auto page = h.rowList();  // the line at rows 9-15
    Sim s(textPacket("\x1B"
                     "0m\x1C"
                     "1AB\x0D"
                     "CD"),
          kAllModes);
    // Seven rows, one per 12 frames: the last one enters on frame 73.
    s.tick(73);
    auto rows = s.rowList();
    for (std::size_t y = 0; y < 7; ++y) EXPECT_EQ(rows[17 + y], page[9 + y]) << y;
    // The hold for "AB" (2 + 5 + 3 -> 51 frames) keeps it there.
    s.tick(50);
    EXPECT_EQ(s.rowList(), rows);
    s.tick(13);  // then it goes on rising
    EXPECT_EQ(s.rowList()[16], page[9]);
}

TEST(Modes, FlashingDotsAreLitTwentyFiveFramesAndDarkTwentyFive) {
    // 'A' flashing, 'B' steady, both red; zoom 0: one pixel per dot.
    Sim s(textPacket("\x1B"
                     "0b\x15\x1C"
                     "1\x07"
                     "1A\x07"
                     "0B"),
          kAllModes);
    s.tick();
    const auto rows = s.rowList();
    const auto flashX = rows[9].find('b');
    const auto steadyX = rows[9].find('1');
    ASSERT_NE(flashX, std::string::npos);
    ASSERT_NE(steadyX, std::string::npos);
    const Rgb32 red = s.renderer().frameBuffer().normalTable()[11];
    const Rgb32 off = s.renderer().frameBuffer().normalTable()[10];
    std::string flashing, steady;
    for (int frame = 1; frame <= 100; ++frame) {
        if (frame > 1) s.tick();
        flashing += s.screen().pixel(static_cast<int>(flashX), 9) == red   ? 'R'
                    : s.screen().pixel(static_cast<int>(flashX), 9) == off ? '-'
                                                                           : '?';
        steady += s.screen().pixel(static_cast<int>(steadyX), 9) == red ? 'R' : '?';
    }
    EXPECT_EQ(flashing, std::string(25, 'R') + std::string(25, '-') + std::string(25, 'R') + std::string(25, '-'));
    EXPECT_EQ(steady, std::string(100, 'R'));
}

TEST(Modes, OutsideTheEffectFlashingGoesOnOnlyWithItsFeature) {
    // A flashing top message, then a long bottom message; the top part is
    // "the rest of the display" while the bottom one plays.
    const std::string text = "\x1B\"b\x1C"
                             "1\x07"
                             "1TOP\x1B&b\x15\x1C"
                             "2LOW";
    for (const char* features : {"3FF", "23FF"}) {
        Sim s(textPacket(text), display(std::string("T,40,32,3,3FFF,") + features + ",77"));
        s.tickToNextPage();
        s.tickToNextPage();
        ASSERT_EQ(s.renderer().currentArea().top, 7);
        const auto x = static_cast<int>(s.rowList()[0].find('b'));
        ASSERT_GE(x, 0);
        const Rgb32 red = s.renderer().frameBuffer().normalTable()[11];
        int dark = 0;
        for (int frame = 0; frame < 60; ++frame) {
            s.tick();
            if (s.screen().pixel(x, 0) != red) ++dark;
        }
        if (std::string(features) == "3FF") {
            EXPECT_EQ(dark, 0);  // presented with the normal table: steadily lit
        } else {
            EXPECT_GE(dark, 25);  // 60 frames hold one whole dark half of 25
            EXPECT_LE(dark, 35);
        }
    }
}

TEST(Modes, FlashAndHoldWithoutTextWorkOnWhatIsShown) {
    // Flash without text: the dots already shown flash, for 150 frames.
    Sim f(textPacket("\x1B"
                     "0b\x1C"
                     "1AB\x1B"
                     "0c"),
          kAllModes);
    f.tick();
    const std::string shown = f.rows();
    f.tickToNextPage();
    std::string flashing = shown;
    for (char& ch : flashing) ch = ch == '1' ? 'b' : ch == '0' ? 'a' : ch;
    EXPECT_EQ(f.rows(), flashing);
    EXPECT_EQ(f.tickToNextPage(), 150);

    // Hold without text: nothing changes, for 25 frames.
    Sim h(textPacket("\x1B"
                     "0b\x1C"
                     "1AB\x1B"
                     "0b"),
          kAllModes);
    h.tick();
    h.tickToNextPage();
    EXPECT_EQ(h.rows(), shown);
    EXPECT_EQ(h.tickToNextPage(), 25);
}

TEST(Modes, TwinkleSwitchesOffEveryFourthDotExceptOnTheLastFrame) {
    const std::string text = "\x1B"
                             "0n0\x1C"
                             "1\x7F\x7F\x7F\x7F";  // solid cells show the holes
    Sim h(textPacket("\x1B"
                     "0b\x1C"
                     "1\x7F\x7F\x7F\x7F"),
          kAllModes);
    h.tick();
    const auto page = h.rowList();
    Sim s(textPacket(text), kAllModes);
    const int kStart[4] = {0, 3, 2, 1};
    for (int frame = 1; frame <= 4; ++frame) {
        s.tick();
        const int p = (frame - 1) / 2;
        const auto rows = s.rowList();
        for (std::size_t y = 0; y < rows.size(); ++y) {
            std::string want = page[y];
            for (std::size_t x = static_cast<std::size_t>(kStart[(p + static_cast<int>(y)) % 4]); x < 120; x += 4)
                want[x] = '0';
            ASSERT_EQ(rows[y], want) << "frame " << frame << " row " << y;
        }
    }
    // 4 cells + 5 + 3 = 12 -> 61 frames; the last one is the page whole.
    EXPECT_EQ(s.tickToNextPage(), 58);
    Sim last(textPacket(text), kAllModes);
    last.tick(61);
    EXPECT_EQ(last.rowList(), page);
}

TEST(Modes, ColourCycleRecoloursRowsBelowItsLimit) {
    Sim s(textPacket("\x1B"
                     "0nC\x1C"
                     "1\x7F\x7F"),
          kAllModes);
    const char kCycle[8] = {'1', '4', '3', '2', '5', '6', '7', '8'};
    for (int redraw = 0; redraw < 3; ++redraw) {
        s.tick(redraw == 0 ? 1 : 4);
        const auto rows = s.rowList();
        for (std::size_t y = 0; y < rows.size(); ++y) {
            for (char ch : rows[y]) {
                if (ch == '0') continue;
                ASSERT_EQ(ch, kCycle[(static_cast<std::size_t>(redraw) + y) % 8])
                    << "redraw " << redraw << " row " << y;
            }
        }
    }
    s.tick(200 - 9);  // at least 200 frames
    EXPECT_EQ(s.renderer().pageCount(), 1u);
    s.tick();
    EXPECT_EQ(s.renderer().pageCount(), 2u);
}

TEST(Modes, StarburstGoesOffAtTheMiddleFirstAndGivesThePageBack) {
    const std::string page = holdRows();
    Sim s(longPage("n7"), kAllModes);
    s.tick();
    EXPECT_EQ(s.rows(), page);
    s.tick();
    // 24 rows: large bursts, 7 positions of 16 columns from column 4; the
    // middle one (column 52) first, centred at row 4.
    EXPECT_EQ(s.rowList()[11].substr(52, 16), "2221122112211222");
    EXPECT_EQ(s.rowList()[4].substr(52, 16), "1000000220000001");
    s.tick(9);  // after 9 frames the page's dots come back there
    EXPECT_EQ(s.rows(), page);
    s.tick(84 - 10);
    EXPECT_EQ(s.rows(), page);  // all positions done
}

}  // namespace
}  // namespace vexil::sim::testing
