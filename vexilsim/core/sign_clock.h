// SignClock: the simulated sign's own clock, which the time and date
// insertions show. It runs with the machine's clock at an offset that the
// sign's clock-setting commands move: setting the time of day keeps the
// sign's date, setting the date keeps its time of day. The day of the week
// follows from the date (a sign's separate week-day setting is checked by
// the caller and not kept).
//
// Thread-safety: now(), ticks() and localTime() may be called from any
// thread (the renderer's); the setters from one thread at a time.
#pragma once

#include <atomic>
#include <ctime>

#include "platform/clock.h"

namespace vexil::sim {

class SignClock final : public vexil::Clock {
public:
    /// Runs with `base` (which must outlive it), at offset 0.
    explicit SignClock(const vexil::Clock& base = vexil::SystemClock::instance()) : base_(base) {}

    vexil::TickMs ticks() const override { return base_.ticks(); }
    std::time_t now() const override { return base_.now() + offset_.load(std::memory_order_relaxed); }

    /// Sets the time of day to hour:minute:00 (hour 0-23, minute 0-59) on
    /// the sign's current date. False, and nothing changes, outside those
    /// ranges.
    bool setTimeOfDay(int hour, int minute);
    /// Sets the date (month 1-12, a real day of that month, a two-digit year:
    /// 70-99 are 1970-1999, 00-69 are 2000-2069) at the sign's current time
    /// of day. False, and nothing changes, for a date that does not exist.
    bool setDate(int month, int day, int twoDigitYear);

    /// Seconds the sign's clock runs ahead of the machine's (negative:
    /// behind).
    std::time_t offset() const { return offset_.load(std::memory_order_relaxed); }

private:
    /// Moves the offset so that now() reads `target` (local time fields).
    bool moveTo(std::tm target);

    const vexil::Clock& base_;
    std::atomic<std::time_t> offset_{0};
};

}  // namespace vexil::sim
