#include "vexilsim/render/led_dot_mask.h"

#include <algorithm>

namespace vexil::sim {

LedDotMask::LedDotMask(int pitch) : pitch_(std::max(pitch, 1)) {
    cells_.assign(static_cast<std::size_t>(pitch_ * pitch_), 0);
    if (pitch_ == 1) {
        cells_[0] = 0xFF;
        return;
    }
    // A filled circle inscribed in the pitch x pitch square: a cell is lit
    // when its centre lies inside a circle a quarter pixel smaller than the
    // square, which keeps the corners dark at every pitch above 2 (as a
    // drawn circle with its outline comes out).
    const double c = pitch_ / 2.0;
    const double r = c - 0.25;
    for (int y = 0; y < pitch_; ++y) {
        for (int x = 0; x < pitch_; ++x) {
            const double dx = x + 0.5 - c;
            const double dy = y + 0.5 - c;
            if (dx * dx + dy * dy <= r * r) cells_[static_cast<std::size_t>(y * pitch_ + x)] = 0xFF;
        }
    }
}

int LedDotMask::litCount() const {
    return static_cast<int>(std::count(cells_.begin(), cells_.end(), std::uint8_t{0xFF}));
}

}  // namespace vexil::sim
