// The bookkeeping that PollLoop and VirtualLoop share: watched descriptors,
// timers and posted calls, and the dispatch of what is due. The two loops
// differ only in their clock and in how they sleep.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <poll.h>

#include "platform/event_loop.h"

namespace vexil::detail {

class LoopCore : public EventLoop {
public:
    LoopCore();
    ~LoopCore() override;

    void dispatchPending() override;
    WaitStatus waitUntil(TickMs deadline, std::span<WaitFd> fds = {}) override;
    void wake() override;
    Id watchFd(int fd, short events, FdCallback cb) override;
    void unwatchFd(Id id) override;
    Id startTimer(TickMs intervalMs, Callback cb) override;
    void stopTimer(Id id) override;
    void post(Callback cb) override;
    int run() override;
    void quit(int code = 0) override;
    bool quitting() const override { return quitting_; }

protected:
    /// Sleeps until one of `pfds` is ready or the tick count reaches
    /// `until`; returns poll's count of ready entries (0 on time-out).
    virtual int sleep(std::vector<pollfd>& pfds, TickMs until) = 0;
    /// The earliest tick at which a timer is due, or UINT64_MAX.
    TickMs nextTimerDue() const;
    /// Reads the wake descriptor empty.
    void drainWake();
    int wakeFd() const { return wakeFd_; }

private:
    struct Watch {
        int fd;
        short events;
        std::shared_ptr<FdCallback> cb;
    };
    struct Timer {
        TickMs interval;
        TickMs due;
        std::shared_ptr<Callback> cb;
        bool running = false;
    };

    bool runPosted();
    bool runDueTimers();
    bool pollWatched(TickMs until, std::span<WaitFd> fds, bool& waitReady);

    int wakeFd_ = -1;
    Id nextId_ = 1;
    std::map<Id, Watch> watches_;
    std::map<Id, Timer> timers_;
    std::mutex postedMutex_;
    std::deque<Callback> posted_;
    std::atomic<bool> wakeRequested_{false};
    bool quitting_ = false;
    int exitCode_ = 0;
};

}  // namespace vexil::detail
