#include "vexilsim/render/frame_buffer.h"

#include <algorithm>
#include <cstring>

namespace vexil::sim {

namespace {

int roundUpTo8(int n) { return (n + 7) / 8 * 8; }

}  // namespace

bool FlashPhase::tick(bool reset) {
    if (reset) {
        const bool changed = dark_;
        dark_ = false;
        countdown_ = kFlashHalfFrames;
        return changed;
    }
    if (--countdown_ > 0) return false;
    dark_ = !dark_;
    countdown_ = kFlashHalfFrames;
    return true;
}

FrameBuffer::FrameBuffer(int columns, int rows, int colours, int pitch, const LogicalPalette* palette)
    : columns_(std::max(columns, 1)),
      rows_(std::max(rows, 1)),
      colours_(colours),
      mask_(pitch),
      dots_(roundUpTo8(columns_), rows_, kDotOff),
      normal_(makeNormalTable(palette, colours)),
      dark_(makeDarkTable(normal_)) {
    screen_.width = dots_.width() * mask_.pitch();
    screen_.height = rows_ * mask_.pitch();
    screen_.pixels.assign(static_cast<std::size_t>(screen_.width) * static_cast<std::size_t>(screen_.height), 0);
}

DotRect FrameBuffer::toPixels(const DotRect& d) const {
    const int p = mask_.pitch();
    return {d.left * p, d.top * p, d.width * p, d.height * p};
}

void FrameBuffer::drawDots(const DotRect& area) {
    const DotRect a = intersect(area, bounds());
    if (a.empty()) return;
    const int p = mask_.pitch();
    const std::size_t sw = static_cast<std::size_t>(screen_.width);
    for (int y = a.top; y < a.bottom(); ++y) {
        const std::uint8_t* src = dots_.row(y).data() + a.left;
        std::uint8_t* block =
            screen_.pixels.data() + static_cast<std::size_t>(y * p) * sw + static_cast<std::size_t>(a.left * p);
        if (p == 1) {
            std::memcpy(block, src, static_cast<std::size_t>(a.width));
            continue;
        }
        for (int my = 0; my < p; ++my) {
            const std::uint8_t* m = mask_.rowBytes(my);
            std::uint8_t* out = block + static_cast<std::size_t>(my) * sw;
            for (int x = 0; x < a.width; ++x) {
                const std::uint8_t v = src[x];
                for (int mx = 0; mx < p; ++mx) out[mx] = static_cast<std::uint8_t>(v & m[mx]);
                out += p;
            }
        }
    }
}

bool FrameBuffer::present(PresentTarget* target, const DotRect& area, const ColourTable& colours) {
    const DotRect a = intersect(area, bounds());
    if (a.empty()) return false;
    drawDots(a);
    if (target == nullptr) return false;
    target->present(screen_, toPixels(a), colours);
    return true;
}

}  // namespace vexil::sim
