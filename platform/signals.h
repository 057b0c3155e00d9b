// SIGTERM and SIGINT as a close request handled on the event loop's thread.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>

#include "platform/event_loop.h"

namespace vexil {

/// Blocks `signals` for the process and delivers them through a signalfd
/// watched by `loop`: `onSignal(signo)` runs on the loop's thread. Call
/// before any thread starts. The watch ends when the result is destroyed
/// (the signals stay blocked).
class SignalWatch {
public:
    static std::unique_ptr<SignalWatch> install(EventLoop& loop, std::initializer_list<int> signals,
                                                std::function<void(int)> onSignal);
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
    SignalWatch(EventLoop& loop, int fd) : loop_(loop), fd_(fd) {}
    EventLoop& loop_;
    int fd_;
    EventLoop::Id watch_ = 0;
};

}  // namespace vexil
