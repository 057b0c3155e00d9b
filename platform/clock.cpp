/*
 * Reads the system's monotonic and wall clocks, and breaks down whatever now() the concrete clock
 * supplies into local time.
 */
#include "platform/clock.h"

#include <time.h>

namespace vexil {

std::tm Clock::localTime() const {
    const std::time_t t = now();
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

TickMs SystemClock::ticks() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The nanoseconds are cut, not rounded: 2 s and 345,678,901 ns give 2345.
    return static_cast<TickMs>(ts.tv_sec) * 1000u + static_cast<TickMs>(ts.tv_nsec / 1'000'000);
}

std::time_t SystemClock::now() const { return std::time(nullptr); }

SystemClock& SystemClock::instance() {
    static SystemClock clock;
    return clock;
}

}  // namespace vexil
