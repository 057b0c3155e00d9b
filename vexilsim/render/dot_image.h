// DotImage: a rectangle of LED dots, one palette index per dot (10 = off,
// 11-18 the colours, 138-146 their flashing twins). It is the canvas that
// glyphs, pictures and pages are drawn into; the frame buffer's dot buffer
// is one, and so is each page that an effect brings onto the display.
//
// Rows are stored top-down, `width()` bytes each, no padding. Every access
// outside the rectangle is ignored (writes) or reads as off.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vexil::sim {

/// Palette index of a dot that is off.
inline constexpr std::uint8_t kDotOff = 10;
/// Added to 10-18 for the flashing twin of a colour.
inline constexpr std::uint8_t kDotFlashingBit = 128;

/// Whether `index` is a lit dot (11-18, or its flashing twin 139-146).
constexpr bool isLitDot(std::uint8_t index) {
    const int base = index & 0x7F;
    return base >= 11 && base <= 18;
}

/// A rectangle in dots (or, where said, in screen pixels).
struct DotRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }   ///< one past the last column
    int bottom() const { return top + height; }  ///< one past the last row
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const DotRect&, const DotRect&) = default;
};

/// `a` clipped to `b`; empty when they do not meet.
DotRect intersect(const DotRect& a, const DotRect& b);

class DotImage {
public:
    DotImage() = default;
    /// A width x height image, every dot `fill`. Negative sizes count as 0.
    DotImage(int width, int height, std::uint8_t fill = kDotOff);

    int width() const { return width_; }
    int height() const { return height_; }
    DotRect bounds() const { return {0, 0, width_, height_}; }

    /// Row y (width() bytes); an empty span outside the image.
    std::span<std::uint8_t> row(int y);
    std::span<const std::uint8_t> row(int y) const;

    /// The dot at (x, y); kDotOff outside the image.
    std::uint8_t at(int x, int y) const {
        return (x < 0 || y < 0 || x >= width_ || y >= height_) ? kDotOff : dots_[index(x, y)];
    }
    /// Sets (x, y); ignored outside the image.
    void set(int x, int y, std::uint8_t v) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) dots_[index(x, y)] = v;
    }

    /// Sets every dot of `area` (clipped to the image) to `v`.
    void fill(const DotRect& area, std::uint8_t v);
    void fillAll(std::uint8_t v) { fill(bounds(), v); }

    /// Copies `from` (a rectangle of `src`) to (x, y) of this image; both
    /// sides are clipped. `src` may be this image only when the rectangles
    /// do not overlap (the shifts below handle overlapping moves).
    void copyFrom(const DotImage& src, const DotRect& from, int x, int y);

    /// The shift operations of the display modes: the dots of `area`
    /// (clipped to the image) move by n columns or rows inside it; dots
    /// pushed past the area's edge are lost, and the vacated strip keeps its
    /// old dots for the caller to redraw. n <= 0 does nothing; n at or
    /// beyond the area's size moves nothing (the whole area is "vacated").
    void shiftLeft(const DotRect& area, int n);
    void shiftRight(const DotRect& area, int n);
    void shiftUp(const DotRect& area, int n);
    void shiftDown(const DotRect& area, int n);

    const std::vector<std::uint8_t>& dots() const { return dots_; }
    friend bool operator==(const DotImage&, const DotImage&) = default;

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> dots_;
};

}  // namespace vexil::sim
