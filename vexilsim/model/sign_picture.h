// SignPicture: a stored picture as the renderer draws it: one palette index
// per dot, rows of width + 1 bytes.
//
// A dot is base + colour, where base is 10 (steady) or 138 (flashing: the
// picture was called while flashing was on before it was stored). Each row
// ends in a row-end mark (kPictureRowEnd); a row sent with fewer dots than
// the width has its mark right after its last dot, and every byte after the
// mark is a mark too, so a renderer draws a row up to its first mark. Rows
// that were never sent are not stored (row() gives an empty span for them),
// so a picture declared as FFFF x FFFF but sent with two rows costs two
// rows.
//
// Size cap: a picture keeps at most kMaxPictureSide columns and rows (larger
// than any display the simulator offers: custom displays stop at 640 x 480);
// dots and rows beyond are dropped. So one picture holds at most about
// 4 MiB however large its declared dimensions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "signproto/picture.h"

namespace vexil::sim {

inline constexpr int kMaxPictureSide = 2048;
inline constexpr std::uint8_t kPictureRowEnd = 0xFF;
inline constexpr std::uint8_t kSteadyPictureBase = 10;
inline constexpr std::uint8_t kFlashingPictureBase = 138;

class SignPicture {
public:
    SignPicture() = default;
    /// Takes the picture as read from a packet, keeping at most
    /// kMaxPictureSide columns and rows, with colours added to `base`.
    SignPicture(const signproto::Picture& sent, std::uint8_t base);

    /// Declared size, capped at kMaxPictureSide.
    int height() const { return height_; }
    int width() const { return width_; }
    std::uint8_t base() const { return base_; }
    bool flashing() const { return base_ == kFlashingPictureBase; }

    /// Rows actually sent (at most height()).
    int storedRows() const { return static_cast<int>(dots_.size() / stride()); }
    /// Row y: width() + 1 bytes ending in marks; empty for a row not sent.
    std::span<const std::uint8_t> row(int y) const;
    /// The dot at (x, y), or kPictureRowEnd where the row has ended or the
    /// position lies outside the picture.
    std::uint8_t dot(int x, int y) const;

    /// Bytes held for the dots.
    std::size_t byteSize() const { return dots_.size(); }

private:
    std::size_t stride() const { return static_cast<std::size_t>(width_) + 1; }

    int height_ = 0;
    int width_ = 0;
    std::uint8_t base_ = kSteadyPictureBase;
    std::vector<std::uint8_t> dots_;  // storedRows() x (width_ + 1)
};

}  // namespace vexil::sim
