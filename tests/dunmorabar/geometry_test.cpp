// The window's rounded outline and where a stored position goes.
#include "dunmorabar/core/geometry.h"

#include <cmath>

#include <gtest/gtest.h>

namespace vexil::dunmorabar {
namespace {

/// Whether point (px, py) lies inside a w x h rectangle with corners rounded
/// by quarter ellipses of ew x eh: written out on its own, as a reference.
bool insideRoundedRect(double px, double py, int w, int h, int ew, int eh) {
    if (px < 0 || py < 0 || px > w || py > h) return false;
    const double rx = ew / 2.0;
    const double ry = eh / 2.0;
    const double cx = px < rx ? rx : (px > w - rx ? w - rx : px);
    const double cy = py < ry ? ry : (py > h - ry ? h - ry : py);
    const double dx = (px - cx) / rx;
    const double dy = (py - cy) / ry;
    return dx * dx + dy * dy <= 1.0 + 1e-9;
}

TEST(Outline, EveryRowIsPresentAndFollowsTheCornerEllipses) {
    for (const auto& [w, h] : {std::pair{460, 74}, std::pair{575, 93}, std::pair{40, 30}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto rows = roundedRectSpans(w, h, 25, 25);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) {
            const Span& row = rows[static_cast<std::size_t>(y)];
            EXPECT_EQ(row.y, y);
            ASSERT_LT(row.x0, row.x1) << "row " << y << " is empty";
            for (int x = 0; x < w; ++x) {
                const bool in = x >= row.x0 && x < row.x1;
                ASSERT_EQ(in, insideRoundedRect(x + 0.5, y + 0.5, w, h, 25, 25)) << x << "," << y;
            }
        }
    }
    // The bar's own size: the top and bottom rows are short, not dropped.
    const auto rows = roundedRectSpans(460, 74);
    EXPECT_EQ(rows.front(), (Span{0, 9, 451}));
    EXPECT_EQ(rows.back(), (Span{73, 9, 451}));
    EXPECT_EQ(rows[37], (Span{37, 0, 460}));
}

TEST(Outline, DegenerateSizes) {
    EXPECT_TRUE(roundedRectSpans(0, 10).empty());
    EXPECT_TRUE(roundedRectSpans(10, -1).empty());
    const auto square = roundedRectSpans(10, 10, 25, 25);  // ellipse cut to the rectangle: a circle
    ASSERT_EQ(square.size(), 10u);
    EXPECT_EQ(square[0], (Span{0, 3, 7}));
    EXPECT_EQ(square[5], (Span{5, 0, 10}));
    EXPECT_EQ(roundedRectSpans(5, 2, 0, 0)[0], (Span{0, 0, 5}));
}

TEST(Placement, PositionOffEveryScreenMovesOntoTheNearest) {
    const PixelRect screens[] = {{0, 0, 1024, 768}, {1024, 0, 800, 600}};
    struct Case {
        PixelRect window;
        PixelRect expected;
    };
    const Case cases[] = {
        {{100, 100, 460, 74}, {100, 100, 460, 74}},    // on a screen
        {{1000, 700, 460, 74}, {1000, 700, 460, 74}},  // partly on one: left as it is
        {{5000, 100, 460, 74}, {1364, 100, 460, 74}},  // far right: into the second, at its right edge
        {{1300, 650, 460, 74}, {1300, 526, 460, 74}},  // below the second
        {{100, 2000, 460, 74}, {100, 694, 460, 74}},   // below the first
        {{-900, -400, 460, 74}, {0, 0, 460, 74}},      // above and left
        {{-3000, 100, 2000, 74}, {0, 100, 2000, 74}},  // wider than the screen: left edge shows
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeOnScreens(c.window, screens), c.expected) << c.window.x << "," << c.window.y;
    EXPECT_EQ(placeOnScreens({5000, 5000, 10, 10}, {}), (PixelRect{5000, 5000, 10, 10}));
}

}  // namespace
}  // namespace vexil::dunmorabar
