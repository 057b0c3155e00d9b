// The simulator's command line, the display it starts with, and the window
// rules that need no window (zoom fitting, placement, spin steps, credits).
#include "vexilsim/core/command_line.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "vexilsim/core/window_rules.h"

namespace vexil::sim {
namespace {

CommandLine parse(std::vector<std::string_view> args) { return CommandLine::parse(args); }

TEST(CommandLineTest, FlagsTakeTheFollowingValueOrTrue) {
    const CommandLine cl = parse({"-class", "Mine", "/title", "Demo", "-x", "-y", "16", "stray", "-Y", "8", "-c"});
    EXPECT_EQ(cl.className(), "Mine");
    EXPECT_EQ(cl.value("title"), "Demo");
    EXPECT_EQ(cl.value("x"), "TRUE");  // followed by another flag
    EXPECT_EQ(cl.value("y"), "16");
    EXPECT_EQ(cl.value("Y"), "8");     // exact letter case: a flag of its own
    EXPECT_EQ(cl.value("c"), "TRUE");  // last
    EXPECT_FALSE(cl.has("stray"));
}

TEST(CommandLineTest, DefaultsAndBadNumbersKeepTheirField) {
    EXPECT_EQ(parse({}).className(), "VexilSimWnd");
    EXPECT_EQ(parse({}).display(), defaultDisplayConfig());

    const DisplayConfig d =
        parse({"-x", "160", "-y", "16", "-c", "1", "-m", "1f", "-o", "0x400", "-f", "13"}).display();
    EXPECT_EQ(d, (DisplayConfig{"Vexil Q410", 160, 16, 1, 0x1F, 0x400, 0x13}));

    // No digits, a size of 0 or beyond 4096, colours beyond 8: the defaults stay.
    const DisplayConfig bad = parse({"-x", "wide", "-y", "0", "-c", "9", "-m", "zz", "-o", "123456789"}).display();
    EXPECT_EQ(bad, defaultDisplayConfig());
    EXPECT_EQ(parse({"-x", "5000"}).display().columns, 120);
    EXPECT_EQ(parse({"-x", "96abc"}).display().columns, 96);  // leading digits, as atoi
}

TEST(CommandLineTest, StartupDisplayTakesTheCommandLineOnlyWithATitleOrNoSavedDisplay) {
    const std::string saved = "Saved,96,16,1,3FFF,3FF,77";
    // The title flag wins over the saved display.
    EXPECT_EQ(startupDisplay(parse({"-title", "Demo", "-x", "160", "-y", "16"}), saved),
              (DisplayConfig{"Demo", 160, 16, 3, 0x3FFF, 0x3FF, 0x77}));
    // Without a title the saved display wins and x is ignored.
    EXPECT_EQ(startupDisplay(parse({"-x", "160"}), saved), (DisplayConfig{"Saved", 96, 16, 1, 0x3FFF, 0x3FF, 0x77}));
    // Nothing saved: the command line.
    EXPECT_EQ(startupDisplay(parse({"-x", "160"}), "").columns, 160);
    // A saved line that does not read, or a display that cannot be shown, counts as none.
    EXPECT_EQ(startupDisplay(parse({"-x", "160"}), "garbage").columns, 160);
    EXPECT_EQ(startupDisplay(parse({"-x", "160"}), "Huge,100000,16,1,3FFF,3FF,77").columns, 160);
}

TEST(WindowRulesTest, ZoomIsLoweredUntilTheDisplayFits) {
    struct Case {
        int columns, rows, zoom, screenW, screenH, wantZoom;
        bool wantCannotGrow;
    };
    const Case cases[] = {
        {120, 24, 5, 1024, 768, 5, false},
        {640, 480, 5, 1024, 768, 0, true},   // only zoom 0 fits: Make Larger is disabled
        {160, 32, 9, 1024, 768, 5, true},    // 160 x 6 = 960 fits, 160 x 7 does not
        {2000, 2000, 3, 800, 600, 0, true},  // zoom 0 is taken untested
        {120, 24, 0, 10, 10, 0, false},
        {120, 24, -3, 1024, 768, 0, false},
    };
    for (const Case& c : cases) {
        const ZoomFit fit = fitZoom(c.columns, c.rows, c.zoom, c.screenW, c.screenH);
        EXPECT_EQ(fit.zoom, c.wantZoom) << c.columns << "x" << c.rows << " zoom " << c.zoom;
        EXPECT_EQ(fit.cannotGrow, c.wantCannotGrow) << c.columns << "x" << c.rows << " zoom " << c.zoom;
    }
}

TEST(WindowRulesTest, SavedPositionIsUsedOnlyOnTheScreen) {
    EXPECT_TRUE(usableSavedPosition(0, 0, 800, 600));
    EXPECT_TRUE(usableSavedPosition(800, 600, 800, 600));
    EXPECT_FALSE(usableSavedPosition(-1, 10, 800, 600));
    EXPECT_FALSE(usableSavedPosition(10, -1, 800, 600));
    EXPECT_FALSE(usableSavedPosition(801, 10, 800, 600));
    EXPECT_FALSE(usableSavedPosition(10, 601, 800, 600));
}

TEST(WindowRulesTest, AWindowIsMovedBackOntoItsScreenAsLittleAsNeeded) {
    struct Case {
        ScreenRect window, area;
        int wantLeft, wantTop;
    };
    const Case cases[] = {
        {{100, 50, 720, 144}, {0, 0, 1024, 768}, 100, 50},       // fits: stays
        {{400, 50, 1080, 216}, {0, 0, 1280, 1024}, 200, 50},     // grown past the right edge
        {{10, 900, 200, 200}, {0, 0, 1280, 1024}, 10, 824},      // past the bottom
        {{-30, -5, 200, 100}, {0, 0, 1280, 1024}, 0, 0},         // past the left and top
        {{1500, 10, 400, 100}, {1280, 0, 1024, 768}, 1500, 10},  // a second screen to the right
        {{2200, 10, 400, 100}, {1280, 0, 1024, 768}, 1904, 10},
        {{300, 300, 2000, 1000}, {0, 24, 1280, 1000}, 0, 24},  // larger than the screen: its corner
    };
    for (const Case& c : cases) {
        const ScreenRect kept = keepWithin(c.window, c.area);
        EXPECT_EQ(kept.left, c.wantLeft) << c.window.left << "," << c.window.top;
        EXPECT_EQ(kept.top, c.wantTop) << c.window.left << "," << c.window.top;
        EXPECT_EQ(kept.width, c.window.width);
        EXPECT_EQ(kept.height, c.window.height);
    }
}

TEST(WindowRulesTest, SpinsStepToMultiplesOfTheirLowerLimit) {
    struct Case {
        int value;
        bool up;
        int lower, upper, want;
    };
    const Case cases[] = {
        {64, true, 32, 640, 96}, {64, false, 32, 640, 32}, {50, true, 32, 640, 64},     {50, false, 32, 640, 32},
        {63, true, 32, 640, 64}, {65, false, 32, 640, 64}, {640, true, 32, 640, 640},   {32, false, 32, 640, 32},
        {0, true, 32, 640, 32},  {0, false, 16, 480, 16},  {58, true, 2, 60, 60},       {60, true, 2, 60, 60},
        {9, false, 8, 104, 8},   {104, false, 8, 104, 96}, {5000, false, 16, 480, 480},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spinStep(c.value, c.up, c.lower, c.upper), c.want)
            << c.value << (c.up ? " up" : " down") << " in " << c.lower << ".." << c.upper;
}

TEST(WindowRulesTest, CreditsNeedAPressOfTenToTwelveSeconds) {
    EXPECT_FALSE(creditsDue(9999));
    EXPECT_TRUE(creditsDue(10000));
    EXPECT_TRUE(creditsDue(11999));
    EXPECT_FALSE(creditsDue(12000));
    EXPECT_FALSE(creditsDue(500));
}

}  // namespace
}  // namespace vexil::sim
