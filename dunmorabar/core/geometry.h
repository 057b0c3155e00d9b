// The bar's geometry as plain data: twips and pixels, the bar's and the
// buttons' places, the rounded outline of the window as rows of pixels, and
// where a stored position goes when no screen shows it.
//
// A twip is 1/1440 inch; at a screen's resolution of `dpi` logical pixels
// per inch one pixel is 1440 / dpi twips (15 at 96 dpi).
#pragma once

#include <span>
#include <vector>

namespace vexil::dunmorabar {

inline constexpr int kTwipsPerInch = 1440;

/// Twips to pixels at `dpi`, rounded to the nearest pixel.
int twipsToPixels(long twips, double dpi);
/// Pixels to twips at `dpi`, rounded to the nearest twip.
long pixelsToTwips(int pixels, double dpi);

/// The bar and its buttons, in twips.
inline constexpr int kBarWidthTwips = 6900;
inline constexpr int kBarHeightTwips = 1110;
inline constexpr int kButtonWidthTwips = 930;
inline constexpr int kButtonHeightTwips = 630;
inline constexpr int kButtonTopTwips = 240;
/// A pressed button's picture moves this far right and down.
inline constexpr int kPressOffsetTwips = 20;
/// Width and height of the ellipses that round the window's corners, in pixels.
inline constexpr int kCornerEllipse = 25;

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int right() const { return x + width; }  ///< one past the last column
    int bottom() const { return y + height; }
    bool operator==(const PixelRect&) const = default;
};

/// One row of the window's outline: columns [x0, x1) of row y.
struct Span {
    int y = 0;
    int x0 = 0;
    int x1 = 0;
    bool operator==(const Span&) const = default;
};

/// The pixels of a width x height rectangle whose corners are rounded by
/// quarters of an ellipseWidth x ellipseHeight ellipse: one span per row,
/// top to bottom, every row present (the top and bottom rows are the
/// narrowest, not dropped). A pixel belongs to the outline when its centre
/// lies inside the shape. Empty for an empty rectangle; ellipses larger than
/// the rectangle are cut to it.
std::vector<Span> roundedRectSpans(int width, int height, int ellipseWidth = kCornerEllipse,
                                   int ellipseHeight = kCornerEllipse);

/// Where a window `window` (its stored place) goes on `screens` (their
/// available areas): unchanged when it overlaps one of them; else moved, as
/// little as it takes, wholly into the screen nearest to it (the one at the
/// smallest distance between the rectangles; the first of equals). Unchanged
/// when there is no screen.
PixelRect placeOnScreens(const PixelRect& window, std::span<const PixelRect> screens);

}  // namespace vexil::dunmorabar
