/*
 * Plays the sign with one repeating timer whose interval stretches over frames that change
 * nothing. frame() ticks the renderer and asks how many quiet frames follow; countInPassed() skips
 * those already due, for the readers and for wake(). The two counters keep a quiet frame from
 * being skipped twice.
 */
#include "vexilsim/core/headless_sign.h"

#include <algorithm>

#include "vexilsim/render/dot_dump.h"

namespace vexil::sim {

HeadlessSign::HeadlessSign(vexil::EventLoop& loop, const DisplayConfig& config, int zoom, vexil::ProfileFile settings,
                           const vexil::Clock* clock, bool twentyFourHour)
    : loop_(loop), core_(config, std::move(settings)) {
    core_.setClock(clock);
    core_.setTwentyFourHourClock(twentyFourHour);
    // No screen to fit: the room is as large as the display can be.
    core_.applySizing(config, zoom, ScreenRoom{1 << 30, 1 << 30}, /*threaded=*/false);
    core_.setBeforeRestart([this] { wake(); });
    lastTick_ = loop_.clock().ticks();
    arm(kHeadlessFrameMs);
}

HeadlessSign::~HeadlessSign() {
    // Unhooked first, so that the core cannot call wake() and arm a new timer while it is torn
    // down.
    core_.setBeforeRestart(nullptr);
    if (timer_) loop_.stopTimer(timer_);
}

void HeadlessSign::arm(vexil::TickMs ms) {
    if (timer_) loop_.stopTimer(timer_);
    interval_ = ms;
    timer_ = loop_.startTimer(ms, [this] { frame(); });
}

void HeadlessSign::frame() {
    Renderer* r = core_.renderer();
    if (!r) return;
    if (quietAhead_ > quietCounted_) r->skipQuietFrames(quietAhead_ - quietCounted_);
    r->tick();
    lastTick_ = loop_.clock().ticks();
    quietAhead_ = r->quietFrames();
    quietCounted_ = 0;
    // With 4 quiet frames ahead the timer waits 50 ms: four to skip, then the one to tick.
    const vexil::TickMs next = kHeadlessFrameMs * static_cast<vexil::TickMs>(quietAhead_ + 1);
    // A sign that plays keeps its one repeating timer.
    if (next != interval_) arm(next);
}

void HeadlessSign::countInPassed() {
    Renderer* r = core_.renderer();
    if (!r || quietAhead_ <= quietCounted_) return;
    const vexil::TickMs now = loop_.clock().ticks();
    const vexil::TickMs passed = now > lastTick_ ? (now - lastTick_) / kHeadlessFrameMs : 0;
    // Capped at the quiet frames, as a late timer must still tick the frame after them.
    const int due = static_cast<int>(std::min<vexil::TickMs>(static_cast<vexil::TickMs>(quietAhead_), passed));
    if (due <= quietCounted_) return;
    r->skipQuietFrames(due - quietCounted_);
    quietCounted_ = due;
}

void HeadlessSign::wake() {
    countInPassed();
    // The next frame comes one frame after the last one counted in.
    const vexil::TickMs now = loop_.clock().ticks();
    // With 4 quiet frames ahead and a wake 25 ms after the last tick, 2 are counted in, the next
    // frame is due at 30 ms and the timer gets 5 ms.
    const vexil::TickMs next = lastTick_ + kHeadlessFrameMs * static_cast<vexil::TickMs>(quietCounted_ + 1);
    quietAhead_ = quietCounted_;
    arm(next > now ? next - now : 1);
}

std::string HeadlessSign::dots() {
    countInPassed();
    const Renderer* r = core_.renderer();
    return r ? dumpDots(r->frameBuffer(), r->frameCount()) : std::string();
}

std::uint64_t HeadlessSign::frames() {
    countInPassed();
    const Renderer* r = core_.renderer();
    return r ? r->frameCount() : 0;
}

}  // namespace vexil::sim
