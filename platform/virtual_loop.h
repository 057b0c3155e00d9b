// An event loop on virtual time, for tests. A wait first looks (without
// sleeping) whether a descriptor is ready; if none is, the loop may give real
// peers a short real-time grace, and then moves its VirtualClock straight to
// the next timer or deadline. So a test of a 30-second time-out takes no time,
// and a peer that answers at once on a pseudo-terminal is still seen.
#pragma once

#include "platform/loop_core.h"

namespace vexil {

class VirtualLoop final : public detail::LoopCore {
public:
    /// `realGraceMs`: real milliseconds a wait with descriptors sleeps on them
    /// before virtual time jumps ahead (0: jump at once).
    explicit VirtualLoop(VirtualClock& clock, int realGraceMs = 0) : clock_(clock), graceMs_(realGraceMs) {}
    Clock& clock() override { return clock_; }
    VirtualClock& virtualClock() { return clock_; }
    void setRealGrace(int ms) { graceMs_ = ms; }

protected:
    int sleep(std::vector<pollfd>& pfds, TickMs until) override;

private:
    VirtualClock& clock_;
    int graceMs_;
};

}  // namespace vexil
