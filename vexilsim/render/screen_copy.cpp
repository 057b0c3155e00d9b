/*
 * Keeps an RGB copy of the presented screen by looking up each pixel's colour index in the table
 * that comes with the present. Presenter and readers share pixels_ under lock_, while the size is
 * fixed at construction and read without it.
 */
#include "vexilsim/render/screen_copy.h"

#include <algorithm>
#include <utility>

namespace vexil::sim {

ScreenCopy::ScreenCopy(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), makeRgb32(0, 0, 0)) {}

void ScreenCopy::setChangedCallback(std::function<void(const DotRect&)> callback) {
    std::lock_guard g(lock_);
    changed_ = std::move(callback);
}

void ScreenCopy::present(const ScreenImage& screen, const DotRect& area, const ColourTable& colours) {
    // Clipped to both the source image and this copy, as their sizes may differ; the loops below
    // rely on it to stay inside both buffers.
    const DotRect a = intersect(intersect(area, {0, 0, screen.width, screen.height}), {0, 0, width_, height_});
    std::function<void(const DotRect&)> changed;
    {
        std::lock_guard g(lock_);
        ++presents_;
        for (int y = a.top; y < a.bottom(); ++y) {
            const std::uint8_t* in = screen.row(y) + a.left;
            Rgb32* out = pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(a.left);
            for (int x = 0; x < a.width; ++x) out[x] = colours[in[x]];
        }
        // Calling a copy keeps the function alive if setChangedCallback() replaces it meanwhile,
        // though the old one may then still get this call.
        changed = changed_;
    }
    // A present clipped to nothing is counted but not reported.
    if (changed && !a.empty()) changed(a);
}

std::vector<Rgb32> ScreenCopy::pixels() const {
    std::lock_guard g(lock_);
    return pixels_;
}

Rgb32 ScreenCopy::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    std::lock_guard g(lock_);
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void ScreenCopy::read(const std::function<void(const Rgb32*, int, int)>& reader) const {
    std::lock_guard g(lock_);
    reader(pixels_.data(), width_, height_);
}

std::uint64_t ScreenCopy::presentCount() const {
    std::lock_guard g(lock_);
    return presents_;
}

}  // namespace vexil::sim
