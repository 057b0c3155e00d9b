// The special display modes 18-23: sparkle, snow, interlock, switch, slide
// and spray.
#include <algorithm>
#include <array>

#include "vexilsim/render/effects_list.h"

namespace vexil::sim {

namespace {

// Column order within each group of 8 (sparkle, snow).
constexpr std::array<int, 8> kEighths = {0, 3, 7, 1, 5, 4, 2, 6};

// Every 10 frames one more eighth of the page's columns, the eighth chosen
// per row (offset by the row) so the page appears as scattered dots.
class Sparkle final : public EffectTransition {
public:
    using EffectTransition::EffectTransition;

protected:
    bool advance(int frame) override {
        if ((frame - 1) % 10 != 0) return false;
        const int k = (frame - 1) / 10;
        for (int r = 0; r < height(); ++r) {
            const int column = kEighths[static_cast<std::size_t>((k + r) % 8)];
            auto row = dots().row(setup_.area.top + r);
            const auto from = setup_.page.row(r);
            if (row.empty() || from.empty()) continue;
            for (int x = column; x < width(); x += 8)
                row[static_cast<std::size_t>(setup_.area.left + x)] = from[static_cast<std::size_t>(x)];
        }
        return k + 1 >= 8;
    }
};

// Every 3 frames: the columns of one eighth after another fall in from the
// top (each eighth starts two steps after the one before), one row per step,
// the page's bottom row first.
class Snow final : public EffectTransition {
public:
    using EffectTransition::EffectTransition;

protected:
    bool advance(int frame) override {
        static constexpr int kStagger = 2;
        const int h = height();
        if (h <= 0 || width() <= 0) return true;
        if ((frame - 1) % 3 != 0) return false;
        const int s = (frame - 1) / 3;
        for (int i = 0; i < 8; ++i) {
            const int fallen = s - kStagger * i;  // rows of this eighth in before this step
            if (fallen < 0 || fallen >= h) continue;
            for (int x = kEighths[static_cast<std::size_t>(i)]; x < width(); x += 8) {
                dots().shiftDown(rect(x, 0, 1, h), 1);
                dots().set(setup_.area.left + x, setup_.area.top, setup_.page.at(x, h - 1 - fallen));
            }
        }
        return s >= kStagger * 7 + h - 1;
    }
};

// Every other frame, 4 columns: bands of 3 rows enter from the right (the
// page's left end first), then bands of 5 rows from the left (its right end
// first), alternating from the top.
class Interlock final : public EffectTransition {
public:
    using EffectTransition::EffectTransition;

protected:
    bool advance(int frame) override {
        const int w = width();
        const int steps = stepsOf4(w);
        if (steps <= 0 || height() <= 0) return true;
        if (frame % 2 == 0) return false;
        const int s = frame / 2;
        const int n = std::min(4, w - 4 * s);
        bool fromRight = true;
        for (int top = 0; top < height(); fromRight = !fromRight) {
            const int band = setup_.singleRowBands ? 1 : (fromRight ? 3 : 5);
            const int h = std::min(band, height() - top);
            if (fromRight) {
                dots().shiftLeft(rect(0, top, w, h), n);
                copyColumns(4 * s, n, w - n, top, h);
            } else {
                dots().shiftRight(rect(0, top, w, h), n);
                copyColumns(w - 4 * s - n, n, 0, top, h);
            }
            top += h;
        }
        return s + 1 >= steps;
    }
};

// Every other frame: strips of 16 columns roll one row, the first up, the
// next down, and so on, bringing in the page.
class Switch final : public EffectTransition {
public:
    using EffectTransition::EffectTransition;

protected:
    bool advance(int frame) override {
        static constexpr int kStrip = 16;
        const int h = height();
        if (h <= 0 || width() <= 0) return true;
        if (frame % 2 == 0) return false;
        const int s = frame / 2;
        bool up = true;
        for (int left = 0; left < width(); left += kStrip, up = !up) {
            const int w = std::min(kStrip, width() - left);
            if (up) {
                dots().shiftUp(rect(left, 0, w, h), 1);
                copyRow(s, h - 1, left, w);
            } else {
                dots().shiftDown(rect(left, 0, w, h), 1);
                copyRow(h - 1 - s, 0, left, w);
            }
        }
        return s + 1 >= h;
    }
};

// Blocks of 8 columns slide in from the right edge one after another, the
// page's leftmost block first, 8 columns per two frames; the lane a block
// has passed is left dark.
class Slide final : public EffectTransition {
public:
    using EffectTransition::EffectTransition;

protected:
    bool advance(int frame) override {
        const int blocks = (width() + 7) / 8;
        if (blocks <= 0 || height() <= 0) return true;
        if (frame % 2 == 0) return false;
        const int entry = 8 * (blocks - 1);
        if (x_ < 0) {
            x_ = entry;  // the block appears at the right edge
        } else {
            dots().fill(rect(x_, 0, std::min(8, width() - x_), height()), kDotOff);
            x_ -= 8;
        }
        const int target = 8 * block_;
        copyColumns(target, 8, x_);
        if (x_ > target) return false;
        ++block_;
        x_ = -1;
        return block_ >= blocks;
    }

private:
    int block_ = 0;
    int x_ = -1;
};

// One column per frame: blocks of 8 columns from the right, each filled in
// the order 7, 1, 6, 2, 5, 3, 4 and 0 of its columns.
class Spray final : public EffectTransition {
public:
    using EffectTransition::EffectTransition;

protected:
    bool advance(int frame) override {
        static constexpr std::array<int, 8> kOrder = {7, 1, 6, 2, 5, 3, 4, 0};
        const int blocks = (width() + 7) / 8;
        if (blocks <= 0) return true;
        const int s = frame - 1;
        const int block = blocks - 1 - s / 8;
        copyColumns(8 * block + kOrder[static_cast<std::size_t>(s % 8)], 1,
                    8 * block + kOrder[static_cast<std::size_t>(s % 8)]);
        return s + 1 >= 8 * blocks;
    }
};

}  // namespace

std::unique_ptr<EffectTransition> makeSparkle(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<Sparkle>(fb, std::move(s));
}
std::unique_ptr<EffectTransition> makeSnow(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<Snow>(fb, std::move(s));
}
std::unique_ptr<EffectTransition> makeInterlock(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<Interlock>(fb, std::move(s));
}
std::unique_ptr<EffectTransition> makeSwitch(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<Switch>(fb, std::move(s));
}
std::unique_ptr<EffectTransition> makeSlide(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<Slide>(fb, std::move(s));
}
std::unique_ptr<EffectTransition> makeSpray(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<Spray>(fb, std::move(s));
}

}  // namespace vexil::sim
