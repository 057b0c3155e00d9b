// The suite's clock: local time for what the operator and the signs see, and a
// millisecond tick count for time-outs and pacing. Both are injected, so a test
// can run the engine with virtual time.
#pragma once

#include <cstdint>
#include <ctime>

namespace vexil {

/// Milliseconds on a monotonic clock (the tick count). Only differences mean anything.
using TickMs = std::uint64_t;

class Clock {
public:
    virtual ~Clock() = default;
    /// Monotonic milliseconds; never goes back.
    virtual TickMs ticks() const = 0;
    /// Wall-clock seconds since the epoch.
    virtual std::time_t now() const = 0;
    /// Broken-down local time of now() in the user's time zone.
    virtual std::tm localTime() const;
};

/// The machine's clocks: CLOCK_MONOTONIC and the C library's local time.
class SystemClock final : public Clock {
public:
    TickMs ticks() const override;
    std::time_t now() const override;
    /// One shared instance; the class has no state.
    static SystemClock& instance();
};

/// A clock that moves only when told to. Wall time and ticks advance together.
/// Not thread-safe: a test drives it from one thread.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::time_t start = 1'000'000'000, TickMs startTicks = 1'000)
        : now_(start), ticks_(startTicks) {}
    TickMs ticks() const override { return ticks_; }
    std::time_t now() const override { return now_ + static_cast<std::time_t>((ticks_ - base_) / 1000); }
    /// Moves both clocks forward by `ms` milliseconds.
    void advance(TickMs ms) { ticks_ += ms; }
    /// Sets the wall clock, keeping the tick count.
    void setNow(std::time_t t) {
        now_ = t;
        base_ = ticks_;
    }

private:
    std::time_t now_;
    TickMs ticks_;
    TickMs base_ = ticks_;
};

}  // namespace vexil
