// The event loop that every program of the suite runs on, and the one way the
// suite waits. A wait ("dispatch messages until ...") lets the loop handle what
// is pending, then sleeps on the given descriptors or on the loop itself until
// the deadline: it never spins. Three implementations stand behind this
// interface: PollLoop (programs without windows), QtEventLoop (programs with a
// Qt window) and VirtualLoop (tests, with virtual time).
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "platform/clock.h"

namespace vexil {

/// One descriptor to wait on, as for poll(2): `events` in, `revents` out.
struct WaitFd {
    int fd = -1;
    short events = 0;
    short revents = 0;
};

enum class WaitStatus {
    Ready,    ///< at least one WaitFd has revents set
    Timeout,  ///< the deadline was reached first
    Woken,    ///< wake() was called, or quit() was asked for, before either
};

class EventLoop {
public:
    using Callback = std::function<void()>;
    using FdCallback = std::function<void(short revents)>;
    using Id = std::uint64_t;  ///< 0 is never a valid id

    virtual ~EventLoop() = default;

    /// The clock whose ticks the deadlines of this loop are measured in.
    virtual Clock& clock() = 0;

    /// Handles everything that is pending (posted calls, due timers, ready
    /// watched descriptors, window events) without sleeping.
    virtual void dispatchPending() = 0;

    /// Lets the loop run, handling events as they come, until one of `fds` is
    /// ready, the tick count reaches `deadline`, wake() is called or quit() is
    /// asked for. `fds` are polled by the wait itself and are not handed to
    /// watchers. Handlers that run meanwhile may start waits of their own.
    virtual WaitStatus waitUntil(TickMs deadline, std::span<WaitFd> fds = {}) = 0;

    /// waitUntil(now + ms, fds).
    WaitStatus waitFor(TickMs ms, std::span<WaitFd> fds = {}) { return waitUntil(clock().ticks() + ms, fds); }

    /// Waits `ms` milliseconds while the loop runs; returns early only on quit().
    /// Returns false when the loop is quitting.
    bool delay(TickMs ms);

    /// Makes the innermost running wait return Woken. Safe from any thread.
    virtual void wake() = 0;

    /// Calls `cb` on the loop's thread with `revents` whenever `fd` is ready
    /// for `events`, until unwatchFd. The caller keeps owning the descriptor.
    virtual Id watchFd(int fd, short events, FdCallback cb) = 0;
    virtual void unwatchFd(Id id) = 0;

    /// A repeating timer, as a window timer: `cb` runs every `intervalMs` on the
    /// loop's thread until stopTimer.
    virtual Id startTimer(TickMs intervalMs, Callback cb) = 0;
    virtual void stopTimer(Id id) = 0;

    /// Runs `cb` once on the loop's thread, after what is already pending (a
    /// posted message). Safe from any thread.
    virtual void post(Callback cb) = 0;

    /// Runs the loop until quit(); returns quit's code.
    virtual int run() = 0;
    /// Ends run() with `code` once the current handler returns; running waits
    /// return Woken.
    virtual void quit(int code = 0) = 0;
    virtual bool quitting() const = 0;
};

}  // namespace vexil
