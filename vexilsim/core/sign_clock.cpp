#include "vexilsim/core/sign_clock.h"

namespace vexil::sim {

bool SignClock::moveTo(std::tm target) {
    const int wantDay = target.tm_mday;
    const int wantMonth = target.tm_mon;
    const int wantYear = target.tm_year;
    target.tm_isdst = -1;  // the zone's own rule for that day
    const std::time_t t = std::mktime(&target);
    if (t == static_cast<std::time_t>(-1)) return false;
    // mktime carries a 31st of April into May: such a date does not exist.
    if (target.tm_mday != wantDay || target.tm_mon != wantMonth || target.tm_year != wantYear) return false;
    offset_.store(t - base_.now(), std::memory_order_relaxed);
    return true;
}

bool SignClock::setTimeOfDay(int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
    std::tm t = localTime();
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = 0;
    return moveTo(t);
}

bool SignClock::setDate(int month, int day, int twoDigitYear) {
    if (month < 1 || month > 12 || day < 1 || day > 31 || twoDigitYear < 0 || twoDigitYear > 99) return false;
    std::tm t = localTime();
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_year = (twoDigitYear >= 70 ? 1900 : 2000) + twoDigitYear - 1900;
    return moveTo(t);
}

}  // namespace vexil::sim
