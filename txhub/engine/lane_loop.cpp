/*
 * Turns a wait made on the link's fiber into a suspend that lasts until resumeWith brings its
 * status.
 */
#include "txhub/engine/lane_loop.h"

#include "txhub/engine/fiber.h"

namespace vexil::txhub {

WaitStatus LaneLoop::waitUntil(TickMs deadline, std::span<WaitFd> fds) {
    if (Fiber::current() != &fiber_) return main_.waitUntil(deadline, fds);
    if (main_.quitting()) return WaitStatus::Woken;
    for (WaitFd& f : fds) f.revents = 0;
    parked_ = true;
    deadline_ = deadline;
    fds_ = fds;
    fiber_.suspend();
    parked_ = false;
    // The span is the waiting caller's storage, so it is dropped here.
    fds_ = {};
    return status_;
}

void LaneLoop::resumeWith(WaitStatus status) {
    if (!parked_) return;
    status_ = status;
    fiber_.resume();
}

}  // namespace vexil::txhub
