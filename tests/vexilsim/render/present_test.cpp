// What the frame buffer hands to its target: only the dots whose shown
// colour changed, nothing for a frame without a change, and a copy that
// always equals the whole screen image in its colours, whatever changed
// and whichever table was used; and a playing renderer that stops
// presenting while its page holds still.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "render_fixture.h"
#include "vexilsim/charsets/palette.h"
#include "vexilsim/render/frame_buffer.h"
#include "vexilsim/render/screen_copy.h"

namespace vexil::sim::testing {
namespace {

/// A ScreenCopy that also keeps every rectangle it was handed.
struct RecordingCopy final : PresentTarget {
    RecordingCopy(int w, int h) : copy(w, h) {}
    void present(const ScreenImage& screen, const DotRect& area, const ColourTable& colours) override {
        areas.push_back(area);
        copy.present(screen, area, colours);
    }
    ScreenCopy copy;
    std::vector<DotRect> areas;
};

TEST(Present, HandsOnlyTheChangedDotsAndNothingWhenNothingChanged) {
    const auto palette = createPalette();
    FrameBuffer fb(16, 8, 3, 3, &*palette);
    RecordingCopy target(fb.screen().width, fb.screen().height);
    EXPECT_TRUE(fb.present(&target, fb.bounds(), fb.normalTable()));
    ASSERT_EQ(target.areas.size(), 1u);
    EXPECT_EQ(target.areas[0], fb.toPixels(fb.bounds()));  // the first time: everything

    target.areas.clear();
    EXPECT_FALSE(fb.present(&target, fb.bounds(), fb.normalTable()));
    EXPECT_TRUE(target.areas.empty());

    // Two dots in rows 2 and 3, one steady dot apart in row 6: two bands.
    fb.dots().set(4, 2, 11);
    fb.dots().set(9, 3, 12);
    fb.dots().set(1, 6, 13);
    EXPECT_TRUE(fb.present(&target, fb.bounds(), fb.normalTable()));
    ASSERT_EQ(target.areas.size(), 2u);
    EXPECT_EQ(target.areas[0], fb.toPixels({4, 2, 6, 2}));
    EXPECT_EQ(target.areas[1], fb.toPixels({1, 6, 1, 1}));

    // The dark table changes only the flashing dot's colour.
    fb.dots().set(7, 5, 139);
    fb.present(&target, fb.bounds(), fb.normalTable());
    target.areas.clear();
    EXPECT_TRUE(fb.present(&target, fb.bounds(), fb.darkTable()));
    ASSERT_EQ(target.areas.size(), 1u);
    EXPECT_EQ(target.areas[0], fb.toPixels({7, 5, 1, 1}));
    EXPECT_EQ(target.copy.pixel(7 * 3 + 1, 5 * 3 + 1), fb.normalTable()[kDotOff]);
    target.areas.clear();
    EXPECT_FALSE(fb.present(&target, fb.bounds(), fb.darkTable()));
    // A dot that changes index but not its shown colour needs no hand-over.
    fb.dots().set(4, 2, 139);  // red and flashing red look alike in the normal table
    fb.present(&target, fb.bounds(), fb.normalTable());
    target.areas.clear();
    fb.dots().set(7, 5, 11);
    EXPECT_FALSE(fb.present(&target, fb.bounds(), fb.normalTable()));

    // A table of its own whose unlit cells differ: every block changes.
    ColourTable grey = fb.normalTable();
    grey[0] = makeRgb32(40, 40, 40);
    target.areas.clear();
    EXPECT_TRUE(fb.present(&target, fb.bounds(), grey));
    ASSERT_EQ(target.areas.size(), 1u);
    EXPECT_EQ(target.areas[0], fb.toPixels(fb.bounds()));
    EXPECT_EQ(target.copy.pixel(0, 0), grey[0]);
}

/// Every pixel of the screen image as the mask makes it, and the copy as
/// the table shows that image.
void expectScreenAndCopyWhole(const FrameBuffer& fb, const ScreenCopy& copy, const std::vector<int>& tableOfRow,
                              const ColourTable* const tables[2]) {
    const int p = fb.pitch();
    const ScreenImage& s = fb.screen();
    for (int y = 0; y < s.height; ++y) {
        const ColourTable& t = *tables[tableOfRow[static_cast<std::size_t>(y / p)]];
        for (int x = 0; x < s.width; ++x) {
            const std::uint8_t dot = fb.dots().at(x / p, y / p);
            const std::uint8_t want = fb.mask().lit(x % p, y % p) ? dot : 0;
            ASSERT_EQ(s.row(y)[x], want) << "pitch " << p << " at " << x << "," << y;
            ASSERT_EQ(copy.pixel(x, y), t[want]) << "pitch " << p << " at " << x << "," << y;
        }
    }
}

TEST(Present, TheCopyAlwaysEqualsTheWholeImageInItsTable) {
    const auto palette = createPalette();
    const std::uint8_t indices[] = {10, 11, 12, 13, 139, 140, 141, 0};
    for (int pitch : {1, 2, 6, 11}) {
        FrameBuffer fb(20, 9, 3, pitch, &*palette);
        ScreenCopy copy(fb.screen().width, fb.screen().height);
        const ColourTable* const tables[2] = {&fb.normalTable(), &fb.darkTable()};
        std::vector<int> tableOfRow(9, 0);
        std::mt19937 random(static_cast<unsigned>(pitch));
        for (int frame = 0; frame < 60; ++frame) {
            // Some dots change, some rows only through the table, and some
            // changes are drawn before they are presented.
            for (int n = 0; n < 6; ++n)
                fb.dots().set(static_cast<int>(random() % 24), static_cast<int>(random() % 9),
                              indices[random() % std::size(indices)]);
            if (frame % 7 == 3) fb.drawDots(fb.bounds());
            const int top = static_cast<int>(random() % 9);
            const int height = 1 + static_cast<int>(random() % static_cast<unsigned>(9 - top));
            const int table = static_cast<int>(random() % 2);
            // A part of the width now and then, as a target may be given.
            const DotRect area = frame % 5 == 0 ? DotRect{8, top, 8, height} : DotRect{0, top, fb.width(), height};
            fb.present(&copy, area, *tables[table]);
            if (area.left == 0) {
                for (int y = top; y < top + height; ++y) tableOfRow[static_cast<std::size_t>(y)] = table;
            } else {
                // Finish the rows in the same table, so each row has one.
                fb.present(&copy, {0, top, 8, height}, *tables[table]);
                fb.present(&copy, {16, top, fb.width() - 16, height}, *tables[table]);
                for (int y = top; y < top + height; ++y) tableOfRow[static_cast<std::size_t>(y)] = table;
            }
            // The rows outside the area keep their dots as last presented.
            for (int y = 0; y < 9; ++y)
                if (y < top || y >= top + height)
                    fb.present(&copy, {0, y, fb.width(), 1}, *tables[tableOfRow[static_cast<std::size_t>(y)]]);
            expectScreenAndCopyWhole(fb, copy, tableOfRow, tables);
        }
    }
}

TEST(Present, AHeldPageStopsPresentingAndFlashingTextPresentsOnEachFlip) {
    // Hold, red; then the same with flashing text.
    Sim steady(textPacket("\x1B"
                          "0b\x1C"
                          "1STEADY"));
    steady.tick(3);
    const auto presents = steady.screen().presentCount();
    const auto frames = steady.renderer().presentedFrames();
    steady.tick(400);  // pages end and start again with the same dots
    EXPECT_EQ(steady.screen().presentCount(), presents);
    EXPECT_EQ(steady.renderer().presentedFrames(), frames);

    Sim flashing(textPacket("\x1B"
                            "0b\x1C"
                            "1\x07"
                            "1FLASH"));
    flashing.tick(3);
    const auto before = flashing.renderer().presentedFrames();
    flashing.tick(100);  // four flips of the flashing phase, at most
    const auto flips = flashing.renderer().presentedFrames() - before;
    EXPECT_GE(flips, 2u);
    EXPECT_LE(flips, 8u);
}

}  // namespace
}  // namespace vexil::sim::testing
