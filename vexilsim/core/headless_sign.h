// HeadlessSign: the simulator without a window. The sign (SimulatorCore
// with its stores and renderer) plays on the event loop itself: a 10 ms
// timer ticks the renderer, one frame a tick, as the effects thread does
// beside a window. So everything, packets from every line and the
// renderer's frames, happens on the one thread of the loop, and the dot
// buffer can be read between two frames at any time.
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
    std::string dots() const;
    std::uint64_t frames() const;

private:
    vexil::EventLoop& loop_;
    SimulatorCore core_;
    vexil::EventLoop::Id timer_ = 0;
};

}  // namespace vexil::sim
