// Fiber: a body of code with a stack of its own, run on the caller's thread
// and switched to and from by hand. The run of each link sent side by side
// runs on one, so that its waits (deep in the serial, TCP/IP and printer
// links, which wait by calling the event loop) can leave the body parked
// while the one event loop serves the other links; nothing runs on a second
// thread.
//
// Written over glibc's ucontext (getcontext, makecontext, swapcontext): no
// Debian library gives a small stackful coroutine that also tells
// AddressSanitizer of its stack switches, which this one does when the build
// sanitizes. The stack is an anonymous mapping reserved without being
// committed, with a guard page below it: only the pages a run touches cost
// memory.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>

#include <ucontext.h>

namespace vexil::txhub {

class Fiber {
public:
    /// The stack reserved for each fiber (committed only as far as used).
    static constexpr std::size_t kStackBytes = std::size_t{1} << 20;

    /// `body` runs on the first resume.
    explicit Fiber(std::function<void()> body, std::size_t stackBytes = kStackBytes);
    /// A fiber is destroyed finished or never started: a parked body's stack
    /// cannot be unwound from outside.
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    /// Runs the body until it suspends or returns; from outside any fiber.
    /// An exception the body let out comes out here.
    void resume();
    /// From inside the body: back to the resume that ran it.
    void suspend();
    bool finished() const { return finished_; }
    bool started() const { return started_; }

    /// The fiber whose body runs now; null outside every fiber.
    static Fiber* current();

private:
    static void entry(unsigned int high, unsigned int low);
    void switchIn();
    void switchOut(bool last);

    std::function<void()> body_;
    void* stack_ = nullptr;
    std::size_t mapped_ = 0;
    std::size_t stackBytes_ = 0;
    ucontext_t own_{};
    ucontext_t caller_{};
    bool started_ = false;
    bool finished_ = false;
    std::exception_ptr error_;
    // AddressSanitizer's record of the caller's stack and of its own.
    void* fakeStack_ = nullptr;
    const void* callerBottom_ = nullptr;
    std::size_t callerSize_ = 0;
};

}  // namespace vexil::txhub
