// The event loop of a program without a window: poll(2) on the watched
// descriptors, the descriptors of the current wait and a wake descriptor.
#pragma once

#include "platform/loop_core.h"

namespace vexil {

class PollLoop final : public detail::LoopCore {
public:
    /// `clock` must outlive the loop; the default is the system clock.
    explicit PollLoop(Clock& clock = SystemClock::instance()) : clock_(clock) {}
    Clock& clock() override { return clock_; }

protected:
    int sleep(std::vector<pollfd>& pfds, TickMs until) override;

private:
    Clock& clock_;
};

}  // namespace vexil
