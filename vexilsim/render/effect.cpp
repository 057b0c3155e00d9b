/*
 * Runs the frame clock that the display-mode effects share and picks the concrete effect for a
 * mode. step() calls the subclass's advance() to draw, and timing() decides when the effect counts
 * as done and what step() returns. quietFrames(), endsQuietly() and skipQuiet() let a caller jump
 * over frames that only count; they use the same counters as step(), so a change to its timing
 * must be mirrored in them.
 */
#include "vexilsim/render/effect.h"

#include <algorithm>

#include "vexilsim/render/effects_list.h"

namespace vexil::sim {

EffectTransition::EffectTransition(FrameBuffer& fb, EffectSetup setup) : fb_(fb), setup_(std::move(setup)) {
    // width() returns this value, and the copy helpers take it as the right edge.
    setup_.columns = std::clamp(setup_.columns, 0, setup_.area.width);
}

int EffectTransition::step() {
    ++frame_;
    if (frame_ > 1) fb_.flash().tick(false);
    switch (timing()) {
    case Timing::Fixed: {
        advance(frame_);
        done_ = frame_ >= total();
        return std::max(total() - frame_, 0);
    }
    case Timing::UntilFlashOn:
        if (!done_) done_ = advance(frame_);
        // The wait depends on the flashing phase, so 1 only means "not over yet".
        return (done_ && !fb_.flash().dark()) ? 0 : 1;
    case Timing::ThenHold:
        if (!done_) {
            done_ = advance(frame_);
            // With hold = 3 the last transition frame returns 3 and the next three return 2, 1 and
            // 0.
            return done_ ? std::max(setup_.hold, 0) : 1 + std::max(setup_.hold, 0);
        }
        ++held_;
        return std::max(setup_.hold - held_, 0);
    }
    return 0;
}

int EffectTransition::quietFrames() const {
    if (frame_ < 1) return 0;
    int left = 0;
    switch (timing()) {
    case Timing::Fixed:
        if (!drawsFirstFrameOnly()) return 0;
        left = total() - frame_;
        break;
    case Timing::UntilFlashOn: return 0;
    case Timing::ThenHold:
        if (!done_) return 0;
        left = setup_.hold - held_;
        break;
    }
    // The ending frame is left out: a fixed total of 10 at frame 1 leaves 9, of which 8 can be
    // skipped.
    return std::max(left - 1, 0);
}

bool EffectTransition::endsQuietly() const {
    if (frame_ < 1) return false;
    switch (timing()) {
    case Timing::Fixed: return drawsFirstFrameOnly();
    case Timing::UntilFlashOn: return false;
    case Timing::ThenHold: return done_;
    }
    return false;
}

void EffectTransition::skipQuiet(int n) {
    // As step() after the first frame: the flashing phase ticks, advance()
    // would draw nothing, the effect goes on.
    for (int i = 0; i < n; ++i) fb_.flash().tick(false);
    frame_ += n;
    // step() measures the hold by held_, not frame_, so both must move on together.
    if (timing() == Timing::ThenHold) held_ += n;
}

DotRect EffectTransition::rect(int left, int top, int w, int h) const {
    return {setup_.area.left + left, setup_.area.top + top, w, h};
}

void EffectTransition::drawPage() {
    dots().copyFrom(setup_.page, setup_.page.bounds(), setup_.area.left, setup_.area.top);
}

void EffectTransition::copyColumns(int from, int n, int to, int top, int h) {
    if (h < 0) h = height() - top;
    // Clip to the area's visible columns so a step never draws past it.
    if (to < 0) {
        // Columns left of the area are dropped from the source too: from 0, n 4, to -2 becomes
        // from 2, n 2, to 0.
        from -= to;
        n += to;
        to = 0;
    }
    // Wipes rely on this for a narrow last strip: at width 10, four columns to column 8 become
    // two.
    n = std::min(n, width() - to);
    if (n <= 0 || h <= 0) return;
    dots().copyFrom(setup_.page, {from, top, n, h}, setup_.area.left + to, setup_.area.top + top);
}

void EffectTransition::copyRow(int from, int to, int left, int w) {
    if (w < 0) w = width() - left;
    // Only the row is checked against the area; callers must keep left + w within width().
    if (to < 0 || to >= height() || w <= 0) return;
    dots().copyFrom(setup_.page, {left, from, w, 1}, setup_.area.left + left, setup_.area.top + to);
}

std::unique_ptr<EffectTransition> makeEffect(FrameBuffer& fb, EffectSetup setup, SeededRandom& random) {
    switch (setup.mode) {
    case ModeNumber::HorizontalScroll: return makeHorizontalScroll(fb, std::move(setup));
    case ModeNumber::Flash: return makeFlash(fb, std::move(setup));
    case ModeNumber::RollUp:
    case ModeNumber::RollDown:
    case ModeNumber::RollLeft:
    case ModeNumber::RollRight:
    case ModeNumber::RollIn:
    case ModeNumber::RollOut: return makeRoll(fb, std::move(setup));
    case ModeNumber::WipeUp:
    case ModeNumber::WipeDown:
    case ModeNumber::WipeLeft:
    case ModeNumber::WipeRight:
    case ModeNumber::WipeIn:
    case ModeNumber::WipeOut: return makeWipe(fb, std::move(setup));
    case ModeNumber::Scroll: return makeScroll(fb, std::move(setup));
    case ModeNumber::Twinkle: return makeTwinkle(fb, std::move(setup));
    case ModeNumber::Sparkle: return makeSparkle(fb, std::move(setup));
    case ModeNumber::Snow: return makeSnow(fb, std::move(setup));
    case ModeNumber::Interlock: return makeInterlock(fb, std::move(setup));
    case ModeNumber::Switch: return makeSwitch(fb, std::move(setup));
    case ModeNumber::Slide: return makeSlide(fb, std::move(setup));
    case ModeNumber::Spray: return makeSpray(fb, std::move(setup));
    case ModeNumber::Starburst: return makeStarburst(fb, std::move(setup), random);
    case ModeNumber::ColourCycle: return makeColourCycle(fb, std::move(setup));
    // The mode is rewritten so that mode() reports Hold for unlisted numbers too.
    default: setup.mode = ModeNumber::Hold; return makeHold(fb, std::move(setup));
    }
}

}  // namespace vexil::sim
