// The frame buffer: colour reduction and the dark table, the LED dot mask
// at zoom 0 and zoom 5 as it lands in the screen image, the shifts, the
// flashing phase, and present into a ScreenCopy.
#include "vexilsim/render/frame_buffer.h"

#include <gtest/gtest.h>

#include "vexilsim/charsets/palette.h"
#include "vexilsim/render/screen_copy.h"

namespace vexil::sim {
namespace {

Rgb32 paletteColour(int index) {
    const auto p = createPalette();
    const PaletteEntry& e = p->entries[static_cast<std::size_t>(index)];
    return makeRgb32(e.red, e.green, e.blue);
}

TEST(ColourReduction, FollowsTheDisplaysColours) {
    struct Case {
        int colours;
        int index;
        int shown;
    };
    const Case cases[] = {
        // one colour: everything red
        {1, 11, 11},
        {1, 12, 11},
        {1, 14, 11},
        {1, 18, 11},
        {1, 146, 139},
        // three colours: dim red -> red, dim green -> green, the oranges and yellow -> amber
        {3, 11, 11},
        {3, 12, 12},
        {3, 13, 13},
        {3, 14, 11},
        {3, 15, 12},
        {3, 16, 13},
        {3, 17, 13},
        {3, 18, 13},
        {3, 146, 141},
        {3, 142, 139},
        // eight colours: all
        {8, 14, 14},
        {8, 18, 18},
        {8, 146, 146},
        // not dots: unchanged
        {1, 10, 10},
        {3, 138, 138},
        {3, 0, 0},
        {3, 200, 200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reduceColour(static_cast<std::uint8_t>(c.index), c.colours), c.shown)
            << c.colours << " colours, index " << c.index;
    }
}

TEST(ColourTables, ThreeColoursShowYellowAsAmberAndDarkTableHidesFlashingDots) {
    const auto palette = createPalette();
    ASSERT_TRUE(palette);
    const FrameBuffer fb(120, 24, 3, 1, &*palette);
    EXPECT_EQ(fb.normalTable()[18], paletteColour(13));   // yellow drawn amber
    EXPECT_EQ(fb.normalTable()[146], paletteColour(13));  // and its flashing twin
    EXPECT_EQ(fb.normalTable()[11], paletteColour(11));

    const FrameBuffer eight(120, 24, 8, 1, &*palette);
    EXPECT_EQ(eight.normalTable()[18], paletteColour(18));

    for (int i = 0; i < 256; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const Rgb32 want = (i >= 129 && i <= 245) ? fb.normalTable()[10] : fb.normalTable()[k];
        EXPECT_EQ(fb.darkTable()[k], want) << i;
    }
    // No palette: black, and nothing breaks.
    const FrameBuffer none(8, 8, 3, 1, nullptr);
    EXPECT_EQ(none.normalTable()[11], makeRgb32(0, 0, 0));
}

TEST(FrameBuffer, SizesRoundColumnsUpAndStartOffAndBlack) {
    const FrameBuffer fb(100, 16, 3, 3, nullptr);
    EXPECT_EQ(fb.columns(), 100);
    EXPECT_EQ(fb.width(), 104);
    EXPECT_EQ(fb.screen().width, 104 * 3);
    EXPECT_EQ(fb.screen().height, 16 * 3);
    for (auto d : fb.dots().dots()) ASSERT_EQ(d, kDotOff);
    for (auto p : fb.screen().pixels) ASSERT_EQ(p, 0);
}

TEST(LedDotMask, ZoomZeroIsOnePixelAndZoomFiveASixBySixCircle) {
    const LedDotMask one(1);
    EXPECT_EQ(one.litCount(), 1);
    EXPECT_TRUE(one.lit(0, 0));

    const LedDotMask m(6);
    // Dark corners, a lit centre, symmetric in both directions, and every
    // row one run of lit cells.
    for (auto [x, y] : {std::pair{0, 0}, {5, 0}, {0, 5}, {5, 5}}) EXPECT_FALSE(m.lit(x, y));
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x) EXPECT_TRUE(m.lit(x, y)) << x << "," << y;
    for (int y = 0; y < 6; ++y) {
        int runs = 0;
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(m.lit(x, y), m.lit(5 - x, y));
            EXPECT_EQ(m.lit(x, y), m.lit(y, x));
            if (m.lit(x, y) && (x == 0 || !m.lit(x - 1, y))) ++runs;
        }
        EXPECT_EQ(runs, 1) << "row " << y;
    }
    EXPECT_TRUE(m.lit(0, 2));  // the circle reaches the square's edges
    EXPECT_TRUE(m.lit(2, 0));
}

TEST(FrameBuffer, DrawDotsWritesMaskedBlocksAtZoomFive) {
    FrameBuffer fb(16, 8, 3, 6, nullptr);
    fb.dots().set(2, 1, 11);
    fb.drawDots(fb.bounds());
    const LedDotMask& m = fb.mask();
    const ScreenImage& s = fb.screen();
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(s.row(6 + y)[12 + x], m.lit(x, y) ? 11 : 0);  // the red dot
            EXPECT_EQ(s.row(6 + y)[18 + x], m.lit(x, y) ? 10 : 0);  // the off dot beside it
        }
    }
    FrameBuffer flat(16, 8, 3, 1, nullptr);
    flat.dots().set(2, 1, 11);
    flat.drawDots(flat.bounds());
    EXPECT_EQ(flat.screen().row(1)[2], 11);
    EXPECT_EQ(flat.screen().row(1)[3], 10);
}

TEST(DotImage, ShiftsMoveTheAreaAndLeaveTheVacatedStrip) {
    // One row "12345678" inside a 10-wide image with guards at both ends.
    auto make = [] {
        DotImage img(10, 1);
        for (int x = 0; x < 10; ++x) img.set(x, 0, static_cast<std::uint8_t>(x == 0 || x == 9 ? 18 : 10 + x));
        return img;
    };
    auto text = [](const DotImage& img) {
        std::string s;
        for (int x = 0; x < img.width(); ++x) s += static_cast<char>('0' + img.at(x, 0) - 10);
        return s;
    };
    const DotRect area{1, 0, 8, 1};
    DotImage a = make();
    EXPECT_EQ(text(a), "8123456788");
    a.shiftLeft(area, 3);
    EXPECT_EQ(text(a), "8456786788");
    a = make();
    a.shiftRight(area, 3);
    EXPECT_EQ(text(a), "8123123458");
    a = make();
    a.shiftLeft(area, 8);  // everything vacated: nothing moves
    EXPECT_EQ(text(a), "8123456788");

    DotImage col(1, 5);
    for (int y = 0; y < 5; ++y) col.set(0, y, static_cast<std::uint8_t>(11 + y));
    col.shiftUp({0, 0, 1, 5}, 2);
    EXPECT_EQ(col.at(0, 0), 13);
    EXPECT_EQ(col.at(0, 2), 15);
    EXPECT_EQ(col.at(0, 4), 15);     // vacated, unchanged
    col.shiftDown({0, 0, 1, 5}, 1);  // 13 14 15 14 15 -> 13 13 14 15 14
    EXPECT_EQ(col.at(0, 0), 13);
    EXPECT_EQ(col.at(0, 1), 13);
    EXPECT_EQ(col.at(0, 3), 15);
    EXPECT_EQ(col.at(0, 4), 14);
}

TEST(FlashPhase, TwentyFiveFramesOnThenTwentyFiveDark) {
    FlashPhase f;
    f.tick(true);
    std::string seen;
    for (int frame = 1; frame <= 100; ++frame) {
        if (frame > 1) f.tick(false);
        seen += f.dark() ? 'd' : 'o';
    }
    EXPECT_EQ(seen, std::string(25, 'o') + std::string(25, 'd') + std::string(25, 'o') + std::string(25, 'd'));
    FlashPhase g;
    for (int i = 0; i < kFlashHalfFrames; ++i) g.tick(false);
    ASSERT_TRUE(g.dark());
    EXPECT_TRUE(g.tick(true));  // a reset from the dark half reports the change
    EXPECT_FALSE(g.dark());
}

TEST(FrameBuffer, PresentCopiesOnlyTheAreaInItsTable) {
    const auto palette = createPalette();
    FrameBuffer fb(16, 8, 3, 2, &*palette);
    ScreenCopy copy(fb.screen().width, fb.screen().height);
    DotRect changed;
    copy.setChangedCallback([&](const DotRect& r) { changed = r; });
    fb.dots().fillAll(141);  // flashing amber everywhere
    fb.present(&copy, {0, 0, 8, 4}, fb.darkTable());
    EXPECT_EQ(changed, (DotRect{0, 0, 16, 8}));
    EXPECT_EQ(copy.pixel(0, 0), fb.normalTable()[10]);  // dark phase: shown off
    EXPECT_EQ(copy.pixel(20, 0), makeRgb32(0, 0, 0));   // outside the area: untouched
    fb.present(&copy, {8, 0, 8, 4}, fb.normalTable());
    EXPECT_EQ(copy.pixel(16, 0), paletteColour(13));
    EXPECT_EQ(copy.presentCount(), 2u);
}

}  // namespace
}  // namespace vexil::sim
