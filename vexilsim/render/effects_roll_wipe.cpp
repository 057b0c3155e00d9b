// Roll (4-9) and wipe (10-15): every other frame the page comes in by one
// row or by 4 columns. A roll moves what is shown to make room; a wipe
// draws the page in place.
#include <algorithm>
#include <utility>

#include "vexilsim/render/effects_list.h"

namespace vexil::sim {

namespace {

// The pacing both families share: one step every other frame, and as many
// steps as rows (up, down), as 4-column strips of the width (left, right) or
// of the wider half (in, out). The six modes from `firstMode` go up, down,
// left, right, in, out; drawStep(s) draws step s of the current mode.
class StripTransition : public EffectTransition {
public:
    StripTransition(FrameBuffer& fb, EffectSetup setup, ModeNumber firstMode)
        : EffectTransition(fb, std::move(setup)), firstMode_(firstMode) {}

protected:
    bool advance(int frame) final {
        const int steps = stepCount();
        if (steps <= 0) return true;
        if (frame % 2 == 0) return false;
        const int s = frame / 2;
        drawStep(s);
        return s + 1 >= steps;
    }
    virtual void drawStep(int s) = 0;

private:
    int stepCount() const {
        switch (number(mode()) - number(firstMode_)) {
        case 0:
        case 1: return height();
        case 2:
        case 3: return stepsOf4(width());
        default: return stepsOf4(std::max(width() / 2, width() - width() / 2));
        }
    }
    ModeNumber firstMode_;
};

class Roll final : public StripTransition {
public:
    Roll(FrameBuffer& fb, EffectSetup setup) : StripTransition(fb, std::move(setup), ModeNumber::RollUp) {}

protected:
    void drawStep(int s) override {
        const int w = width();
        const int h = height();
        const int mid = w / 2;
        switch (mode()) {
        case ModeNumber::RollUp:  // up: the page's rows from the top enter at the bottom
            dots().shiftUp(rect(0, 0, w, h), 1);
            copyRow(s, h - 1);
            break;
        case ModeNumber::RollDown:  // down: the page's rows from the bottom enter at the top
            dots().shiftDown(rect(0, 0, w, h), 1);
            copyRow(h - 1 - s, 0);
            break;
        case ModeNumber::RollLeft: {  // left: the page's columns from the left enter at the right
            const int n = std::min(4, w - 4 * s);
            dots().shiftLeft(rect(0, 0, w, h), n);
            copyColumns(4 * s, n, w - n);
            break;
        }
        case ModeNumber::RollRight: {  // right: the page's columns from the right enter at the left
            const int n = std::min(4, w - 4 * s);
            dots().shiftRight(rect(0, 0, w, h), n);
            copyColumns(w - 4 * s - n, n, 0);
            break;
        }
        case ModeNumber::RollIn: {  // in: both halves move to the centre, the page's middle first
            if (const int n = std::min(4, mid - 4 * s); n > 0) {
                dots().shiftRight(rect(0, 0, mid, h), n);
                copyColumns(mid - 4 * s - n, n, 0);
            }
            if (const int n = std::min(4, (w - mid) - 4 * s); n > 0) {
                dots().shiftLeft(rect(mid, 0, w - mid, h), n);
                copyColumns(mid + 4 * s, n, w - n);
            }
            break;
        }
        default: {  // RollOut: the halves move apart, the page's ends first
            if (const int n = std::min(4, mid - 4 * s); n > 0) {
                dots().shiftLeft(rect(0, 0, mid, h), n);
                copyColumns(4 * s, n, mid - n);
            }
            if (const int n = std::min(4, (w - mid) - 4 * s); n > 0) {
                dots().shiftRight(rect(mid, 0, w - mid, h), n);
                copyColumns(w - 4 * s - n, n, mid);
            }
            break;
        }
        }
    }
};

class Wipe final : public StripTransition {
public:
    Wipe(FrameBuffer& fb, EffectSetup setup) : StripTransition(fb, std::move(setup), ModeNumber::WipeUp) {}

protected:
    void drawStep(int s) override {
        const int w = width();
        const int h = height();
        const int mid = w / 2;
        switch (mode()) {
        case ModeNumber::WipeUp: copyRow(h - 1 - s, h - 1 - s); break;  // up: from the bottom row
        case ModeNumber::WipeDown: copyRow(s, s); break;                // down: from the top row
        case ModeNumber::WipeLeft: {                                    // left: from the right edge
            const int n = std::min(4, w - 4 * s);
            copyColumns(w - 4 * s - n, n, w - 4 * s - n);
            break;
        }
        case ModeNumber::WipeRight: copyColumns(4 * s, 4, 4 * s); break;  // right: from the left edge
        case ModeNumber::WipeIn: {                                        // in: from both edges to the centre
            copyColumns(4 * s, std::min(4, mid - 4 * s), 4 * s);
            const int n = std::min(4, (w - mid) - 4 * s);
            copyColumns(w - 4 * s - n, n, w - 4 * s - n);
            break;
        }
        default: {  // WipeOut: from the centre to both edges
            const int n = std::min(4, mid - 4 * s);
            copyColumns(mid - 4 * s - n, n, mid - 4 * s - n);
            copyColumns(mid + 4 * s, 4, mid + 4 * s);
            break;
        }
        }
    }
};

}  // namespace

std::unique_ptr<EffectTransition> makeRoll(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<Roll>(fb, std::move(s));
}
std::unique_ptr<EffectTransition> makeWipe(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<Wipe>(fb, std::move(s));
}

}  // namespace vexil::sim
