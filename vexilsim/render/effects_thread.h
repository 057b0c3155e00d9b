// EffectsThread: the thread that steps a renderer every 10 ms, with the
// pause handshake of a replace (code 586).
//
// Loop: wait up to kFrameWait for a wake-up (a pause request or stop);
// leave on stop; on a pause request run the stepper's reset, report
// "paused" and wait for resume (or stop); otherwise run one tick. The wait
// is a plain 10 ms wait after each tick, as the signs' timing is; the time
// a tick takes comes on top. Frames that the stepper knows to change
// nothing shown (a page being held) are slept through in one wait of their
// 10 ms each and counted in before the next tick; a pause in that wait
// counts in the ones whose time has passed before the reset.
//
// Handshake (window thread): pause() sets the request and blocks, without a
// time limit, until the thread has reset the display and is waiting; the
// caller then replaces the stored files; resume() lets the thread go on.
// The stepper's tick and reset run only on this thread.
//
// Lifetime: the thread starts in the constructor; the destructor requests
// stop, wakes the thread and joins it (also while paused). The stepper must
// outlive this object.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vexil::sim {

/// What the thread steps (the Renderer).
class FrameStepper {
public:
    virtual ~FrameStepper() = default;
    virtual void stepFrame() = 0;        ///< one tick
    virtual void resetForReplace() = 0;  ///< drop the effect, clear and present the display
    /// Frames after the last tick that are certain to change nothing shown.
    virtual int quietFramesAhead() { return 0; }
    /// Counts in `n` of those frames (at most quietFramesAhead()) as `n`
    /// ticks would.
    virtual void skipQuiet(int /*n*/) {}
};

class EffectsThread {
public:
    static constexpr std::chrono::milliseconds kFrameWait{10};

    explicit EffectsThread(FrameStepper& stepper);
    ~EffectsThread();
    EffectsThread(const EffectsThread&) = delete;
    EffectsThread& operator=(const EffectsThread&) = delete;

    /// Window thread: asks for the pause and returns once the thread has
    /// reset and is waiting. Returns at once when already paused.
    void pause();
    /// Window thread: ends a pause (nothing when not paused).
    void resume();
    bool paused() const;

    /// Frames run so far (for tests and the benchmark), the quiet frames of
    /// a running wait counted as their time passes.
    std::uint64_t ticks() const;
    /// The thread's processor time so far, in nanoseconds (0 when the
    /// system cannot tell).
    std::uint64_t cpuTimeNs() const;

private:
    void run(std::stop_token stop);

    FrameStepper& stepper_;
    mutable std::mutex lock_;
    std::condition_variable_any wake_;
    bool pauseRequested_ = false;
    bool paused_ = false;
    std::uint64_t ticks_ = 0;
    std::chrono::steady_clock::time_point quietBegin_;  // the running wait began
    int quietPending_ = 0;                              // its quiet frames, not yet in ticks_
    std::jthread thread_;                               // last: starts after the state above exists, stops first
};

}  // namespace vexil::sim
