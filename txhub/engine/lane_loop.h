// LaneLoop: the event loop as the run of one link sent side by side sees it.
// Everything goes to the program's one loop, except a wait: a wait made on
// the link's fiber parks the fiber with its deadline and descriptors and
// returns to whoever resumed it (ParallelRun), which waits on the one loop
// for all parked links at once and resumes each link whose descriptor is
// ready or whose deadline came, with the status its wait would have had. A
// link that waits for a silent sign so holds up no other, and no link has a
// thread of its own.
#pragma once

#include <span>

#include "platform/event_loop.h"

namespace vexil::txhub {

class Fiber;

class LaneLoop final : public EventLoop {
public:
    /// `main` and `fiber` must outlive the loop.
    LaneLoop(EventLoop& main, Fiber& fiber) : main_(main), fiber_(fiber) {}

    Clock& clock() override { return main_.clock(); }
    void dispatchPending() override { main_.dispatchPending(); }
    /// On the fiber: parks it until resumeWith. Elsewhere (a handler on the
    /// main stack): the main loop's own wait.
    WaitStatus waitUntil(TickMs deadline, std::span<WaitFd> fds = {}) override;
    void wake() override { main_.wake(); }
    Id watchFd(int fd, short events, FdCallback cb) override { return main_.watchFd(fd, events, std::move(cb)); }
    void unwatchFd(Id id) override { main_.unwatchFd(id); }
    Id startTimer(TickMs intervalMs, Callback cb) override { return main_.startTimer(intervalMs, std::move(cb)); }
    void stopTimer(Id id) override { main_.stopTimer(id); }
    void post(Callback cb) override { main_.post(std::move(cb)); }
    int run() override { return main_.run(); }
    void quit(int code = 0) override { main_.quit(code); }
    bool quitting() const override { return main_.quitting(); }

    /// The fiber waits in waitUntil.
    bool parked() const { return parked_; }
    TickMs deadline() const { return deadline_; }
    /// The parked wait's descriptors; their revents are the resumer's to set.
    std::span<WaitFd> fds() const { return fds_; }
    /// Ends the parked wait with `status` and runs the fiber until it parks
    /// again or ends.
    void resumeWith(WaitStatus status);

private:
    EventLoop& main_;
    Fiber& fiber_;
    bool parked_ = false;
    TickMs deadline_ = 0;
    std::span<WaitFd> fds_;
    WaitStatus status_ = WaitStatus::Woken;
};

}  // namespace vexil::txhub
