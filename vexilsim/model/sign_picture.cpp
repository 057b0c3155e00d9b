/*
 * Converts a picture read from a packet into one flat array of palette indices, filled with
 * row-end marks first and then overwritten with the dots sent, and gives range-checked access to
 * rows and dots.
 */
#include "vexilsim/model/sign_picture.h"

#include <algorithm>

namespace vexil::sim {

SignPicture::SignPicture(const signproto::Picture& sent, std::uint8_t base)
    : height_(std::clamp(sent.height, 0, kMaxPictureSide)),
      width_(std::clamp(sent.width, 0, kMaxPictureSide)),
      base_(base) {
    const std::size_t rows = std::min(sent.rows.size(), static_cast<std::size_t>(height_));
    dots_.assign(rows * stride(), kPictureRowEnd);
    for (std::size_t y = 0; y < rows; ++y) {
        const auto& src = sent.rows[y];
        const std::size_t n = std::min(src.size(), static_cast<std::size_t>(width_));
        std::uint8_t* dst = dots_.data() + y * stride();
        // Only the low four bits count: colour byte 0x12 with base 10 gives 12, and base 138 gives
        // at most 153, below the mark.
        for (std::size_t x = 0; x < n; ++x) dst[x] = static_cast<std::uint8_t>(base + (src[x] & 0x0F));
    }
}

std::span<const std::uint8_t> SignPicture::row(int y) const {
    if (y < 0 || y >= storedRows()) return {};
    return {dots_.data() + static_cast<std::size_t>(y) * stride(), stride()};
}

std::uint8_t SignPicture::dot(int x, int y) const {
    if (x < 0 || x >= width_) return kPictureRowEnd;
    const auto r = row(y);
    return r.empty() ? kPictureRowEnd : r[static_cast<std::size_t>(x)];
}

}  // namespace vexil::sim
