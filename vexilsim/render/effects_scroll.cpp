// The scrolling display modes: horizontal scroll (2), where one long line
// moves through the area from right to left, and scroll (16), where lines
// move up into the area, each held when it is fully in. Both end only when
// the flashing phase is in its "on" half.
#include <algorithm>

#include "vexilsim/render/effects_list.h"

namespace vexil::sim {

namespace {

// Every other frame: the area one column left, the line's next column at
// the right edge. The line has passed when its last column has left the
// left edge (or, when the next page carries the line on, as soon as its
// last column is in).
class HorizontalScroll final : public EffectTransition {
public:
    using EffectTransition::EffectTransition;

protected:
    Timing timing() const override { return Timing::UntilFlashOn; }
    bool advance(int frame) override {
        const int steps = setup_.page.width() + (setup_.continues ? 0 : width());
        if (steps <= 0 || width() <= 0) return true;
        if (frame % 2 == 0) return false;
        const int s = frame / 2;
        if (s >= steps) return true;
        dots().shiftLeft(rect(0, 0, width(), height()), 1);
        if (s < setup_.page.width()) {
            copyColumns(s, 1, width() - 1);
        } else {
            dots().fill(rect(width() - 1, 0, 1, height()), kDotOff);
        }
        return s + 1 >= steps;
    }
};

// Every 12 frames the area one row up, the page's next row at the bottom;
// when a line's last row is in, that line holds for the hold length.
class Scroll final : public EffectTransition {
public:
    using EffectTransition::EffectTransition;

protected:
    Timing timing() const override { return Timing::UntilFlashOn; }
    bool advance(int /*frame*/) override {
        static constexpr int kFramesPerRow = 12;
        const int rowsTotal = setup_.page.height();
        if (rowsTotal <= 0 || height() <= 0) return true;
        if (holdLeft_ > 0) {
            if (--holdLeft_ > 0) return false;
            return rowsIn_ >= rowsTotal;
        }
        if (rowsIn_ >= rowsTotal) return true;
        if (wait_ > 0) {
            --wait_;
            return false;
        }
        dots().shiftUp(rect(0, 0, setup_.area.width, height()), 1);
        dots().copyFrom(setup_.page, {0, rowsIn_, setup_.page.width(), 1}, setup_.area.left,
                        setup_.area.top + height() - 1);
        ++rowsIn_;
        wait_ = kFramesPerRow - 1;
        if (std::find(setup_.lineEnds.begin(), setup_.lineEnds.end(), rowsIn_) != setup_.lineEnds.end()) {
            holdLeft_ = std::max(setup_.hold, 1);
            wait_ = 0;
        }
        return false;
    }

private:
    int rowsIn_ = 0;
    int wait_ = 0;
    int holdLeft_ = 0;
};

}  // namespace

std::unique_ptr<EffectTransition> makeHorizontalScroll(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<HorizontalScroll>(fb, std::move(s));
}
std::unique_ptr<EffectTransition> makeScroll(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<Scroll>(fb, std::move(s));
}

}  // namespace vexil::sim
