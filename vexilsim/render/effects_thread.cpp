#include "vexilsim/render/effects_thread.h"

#include <algorithm>

#include <pthread.h>
#include <time.h>

namespace vexil::sim {

EffectsThread::EffectsThread(FrameStepper& stepper)
    : stepper_(stepper), thread_([this](std::stop_token stop) { run(std::move(stop)); }) {}

EffectsThread::~EffectsThread() {
    // Stop wakes every wait of run() through its stop token.
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

void EffectsThread::run(std::stop_token stop) {
    std::unique_lock lk(lock_);
    int quiet = 0;  // frames after the last tick that change nothing shown
    while (!stop.stop_requested()) {
        const auto waitBegin = std::chrono::steady_clock::now();
        quietBegin_ = waitBegin;
        quietPending_ = quiet;
        wake_.wait_for(lk, stop, kFrameWait * (quiet + 1), [this] { return pauseRequested_; });
        if (stop.stop_requested()) break;
        if (pauseRequested_) {
            const auto waited = std::chrono::steady_clock::now() - waitBegin;
            const int passed = static_cast<int>(std::min<std::int64_t>(quiet, waited / kFrameWait));
            lk.unlock();
            if (passed > 0) stepper_.skipQuiet(passed);
            stepper_.resetForReplace();
            lk.lock();
            ticks_ += static_cast<std::uint64_t>(passed);
            quietPending_ = 0;
            quiet = 0;
            paused_ = true;
            wake_.notify_all();
            wake_.wait(lk, stop, [this] { return !pauseRequested_; });
            paused_ = false;
            if (stop.stop_requested()) break;
        }
        lk.unlock();
        if (quiet > 0) stepper_.skipQuiet(quiet);
        stepper_.stepFrame();
        const int next = std::max(stepper_.quietFramesAhead(), 0);
        lk.lock();
        ticks_ += static_cast<std::uint64_t>(quiet) + 1;
        quietPending_ = 0;
        quiet = next;
    }
    // A pause asked for while stopping must not wait for ever.
    paused_ = pauseRequested_;
    wake_.notify_all();
}

void EffectsThread::pause() {
    std::unique_lock lk(lock_);
    pauseRequested_ = true;
    wake_.notify_all();
    // The thread either reaches the pause or has left its loop (stop); in
    // both cases paused_ becomes true.
    wake_.wait(lk, [this] { return paused_; });
}

void EffectsThread::resume() {
    std::lock_guard lk(lock_);
    pauseRequested_ = false;
    wake_.notify_all();
}

bool EffectsThread::paused() const {
    std::lock_guard lk(lock_);
    return paused_;
}

std::uint64_t EffectsThread::ticks() const {
    std::lock_guard lk(lock_);
    // The quiet frames of the running wait count as their time passes.
    const auto waited = std::chrono::steady_clock::now() - quietBegin_;
    return ticks_ + static_cast<std::uint64_t>(std::min<std::int64_t>(quietPending_, waited / kFrameWait));
}

std::uint64_t EffectsThread::cpuTimeNs() const {
    clockid_t id{};
    if (pthread_getcpuclockid(const_cast<std::jthread&>(thread_).native_handle(), &id) != 0) return 0;
    timespec ts{};
    if (clock_gettime(id, &ts) != 0) return 0;
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace vexil::sim
