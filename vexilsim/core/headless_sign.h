// HeadlessSign: the simulator without a window. The sign (SimulatorCore
// with its stores and renderer) plays on the event loop itself: a timer
// ticks the renderer, one frame a tick every 10 ms, as the effects thread
// does beside a window. So everything, packets from every line and the
// renderer's frames, happens on the one thread of the loop, and the dot
// buffer can be read between two frames at any time.
//
// Quiet frames: as the effects thread does, the frames that the renderer
// knows to change nothing shown (a page being held) are slept through: the
// timer's next frame is the first that can change something, and the
// skipped ones are counted in before it. Anything that reads the sign here
// (dots(), frames()) first counts in the quiet frames whose time has
// passed, and a restart of the renderer (a replace, a new text on the wire,
// a display switch) does so too and wakes the timer for the next frame.
#pragma once

#include <cstdint>
#include <string>

#include "platform/event_loop.h"
#include "platform/profile.h"
#include "vexilsim/core/simulator_core.h"

namespace vexil::sim {

/// The sign's frame time.
inline constexpr vexil::TickMs kHeadlessFrameMs = 10;

class HeadlessSign {
public:
    /// Sizes the sign for `config` at `zoom` (no screen limits) with the
    /// insertion clock `clock` (null: the machine's) and starts the frame
    /// timer. `loop` and `clock` must outlive it.
    HeadlessSign(vexil::EventLoop& loop, const DisplayConfig& config, int zoom, vexil::ProfileFile settings,
                 const vexil::Clock* clock, bool twentyFourHour = false);
    ~HeadlessSign();
    HeadlessSign(const HeadlessSign&) = delete;
    HeadlessSign& operator=(const HeadlessSign&) = delete;

    SimulatorCore& core() { return core_; }

    /// The dot dump of what the sign shows now (render/dot_dump.h: the
    /// form `vexilsim-render --dots` prints).
    std::string dots();
    std::uint64_t frames();

private:
    /// The timer's work: the quiet frames counted in, one tick, the next
    /// frame that can change something armed.
    void frame();
    /// Counts in the quiet frames whose time has passed.
    void countInPassed();
    /// Before a restart: the passed quiet frames counted in, the rest
    /// dropped, the timer armed for the next frame.
    void wake();
    /// The timer fires in `ms`, then every `ms`.
    void arm(vexil::TickMs ms);

    vexil::EventLoop& loop_;
    SimulatorCore core_;
    vexil::EventLoop::Id timer_ = 0;
    vexil::TickMs interval_ = 0;
    vexil::TickMs lastTick_ = 0;  // when the last frame was ticked
    int quietAhead_ = 0;          // its quiet frames
    int quietCounted_ = 0;        // of those, counted in so far
};

}  // namespace vexil::sim
