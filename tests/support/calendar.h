// Dates and times written out in tests (header only). Months and days count
// from 1, as on a calendar.
//
//   civilTime  the fields of a std::tm, nothing normalised and no zone
//              (tm_isdst 0, weekday and year day 0): for code that takes
//              a broken-down time as it stands.
//   localTime  seconds since the epoch of that time in the local zone
//              (mktime, daylight saving as the zone has it); -1 when mktime
//              cannot represent it.
//   utcTime    seconds since the epoch of that time in UTC (timegm).
#pragma once

#include <ctime>

namespace vexil::test_support {

inline std::tm civilTime(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

inline std::time_t localTime(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    std::tm t = civilTime(year, month, day, hour, minute, second);
    t.tm_isdst = -1;
    return std::mktime(&t);
}

inline std::time_t utcTime(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    std::tm t = civilTime(year, month, day, hour, minute, second);
    return ::timegm(&t);
}

}  // namespace vexil::test_support
