/*
 * Implements the dot canvas: filling, copying between images and shifting within an area. Each of
 * these operations first clips its rectangle with intersect and returns if nothing is left, so the
 * raw memory calls that follow stay inside dots_. Those calls work row by row, since an area's
 * rows are not adjacent in memory unless it spans the full width.
 */
#include "vexilsim/render/dot_image.h"

#include <algorithm>
#include <cstring>

namespace vexil::sim {

DotRect intersect(const DotRect& a, const DotRect& b) {
    const int l = std::max(a.left, b.left);
    const int t = std::max(a.top, b.top);
    const int r = std::min(a.right(), b.right());
    const int btm = std::min(a.bottom(), b.bottom());
    // Rectangles that only touch count as apart: columns 0-3 and 4-7 give l = 4 and r = 4. The
    // sizes returned are never negative.
    if (r <= l || btm <= t) return {l, t, 0, 0};
    return {l, t, r - l, btm - t};
}

// The dot count comes from the clamped members, so width_ and height_ must stay declared before
// dots_.
DotImage::DotImage(int width, int height, std::uint8_t fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      dots_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

std::span<std::uint8_t> DotImage::row(int y) {
    if (y < 0 || y >= height_) return {};
    return {dots_.data() + index(0, y), static_cast<std::size_t>(width_)};
}

std::span<const std::uint8_t> DotImage::row(int y) const {
    if (y < 0 || y >= height_) return {};
    return {dots_.data() + index(0, y), static_cast<std::size_t>(width_)};
}

void DotImage::fill(const DotRect& area, std::uint8_t v) {
    const DotRect a = intersect(area, bounds());
    if (a.empty()) return;
    for (int y = a.top; y < a.bottom(); ++y)
        std::memset(dots_.data() + index(a.left, y), v, static_cast<std::size_t>(a.width));
}

void DotImage::copyFrom(const DotImage& src, const DotRect& from, int x, int y) {
    // Clip the source to its image, then the destination to this one.
    DotRect s = intersect(from, src.bounds());
    // What is clipped off the source's left or top moves the target by as much, and clipping the
    // target moves the source below. With from.left = -2, width 8 and x = -3, x becomes -1, then
    // the target starts at 0 and the source at 1.
    x += s.left - from.left;
    y += s.top - from.top;
    const DotRect d = intersect({x, y, s.width, s.height}, bounds());
    if (d.empty()) return;
    s.left += d.left - x;
    s.top += d.top - y;
    for (int r = 0; r < d.height; ++r)
        std::memmove(dots_.data() + index(d.left, d.top + r), src.dots_.data() + src.index(s.left, s.top + r),
                     static_cast<std::size_t>(d.width));
}

void DotImage::shiftLeft(const DotRect& area, int n) {
    const DotRect a = intersect(area, bounds());
    // This also keeps the byte count a.width - n above zero.
    if (a.empty() || n <= 0 || n >= a.width) return;
    for (int y = a.top; y < a.bottom(); ++y) {
        std::uint8_t* p = dots_.data() + index(a.left, y);
        // Source and target overlap within the row, hence memmove. With width 10 and n = 3, seven
        // dots move and the last three columns keep theirs.
        std::memmove(p, p + n, static_cast<std::size_t>(a.width - n));
    }
}

void DotImage::shiftRight(const DotRect& area, int n) {
    const DotRect a = intersect(area, bounds());
    if (a.empty() || n <= 0 || n >= a.width) return;
    for (int y = a.top; y < a.bottom(); ++y) {
        std::uint8_t* p = dots_.data() + index(a.left, y);
        std::memmove(p + n, p, static_cast<std::size_t>(a.width - n));
    }
}

void DotImage::shiftUp(const DotRect& area, int n) {
    const DotRect a = intersect(area, bounds());
    if (a.empty() || n <= 0 || n >= a.height) return;
    // Going from the top down reads each row before it is overwritten. Source and target are
    // different rows, so memcpy will do.
    for (int y = a.top; y < a.bottom() - n; ++y)
        std::memcpy(dots_.data() + index(a.left, y), dots_.data() + index(a.left, y + n),
                    static_cast<std::size_t>(a.width));
}

void DotImage::shiftDown(const DotRect& area, int n) {
    const DotRect a = intersect(area, bounds());
    if (a.empty() || n <= 0 || n >= a.height) return;
    // Going from the bottom up matters: with four rows and n = 1, the other order would copy the
    // top row into all of them.
    for (int y = a.bottom() - 1; y >= a.top + n; --y)
        std::memcpy(dots_.data() + index(a.left, y), dots_.data() + index(a.left, y - n),
                    static_cast<std::size_t>(a.width));
}

}  // namespace vexil::sim
