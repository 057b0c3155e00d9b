/*
 * Turns an insertion's kind and a broken-down local time into the characters to show. Names come
 * from one table addressed by id, and numbers go through a small printf wrapper. An unknown kind
 * or id gives empty text, not an error.
 */
#include "vexilsim/render/insertions.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

namespace vexil::sim {

namespace {

// The order is the id order: entry i is string 128 + i, so March (month 2) is id 139, entry 11.
constexpr std::array<std::string_view, 21> kStrings = {
    "AM",    "PM",    "SUN.", "MON.",  "TUE.",  "WED.",  "THU.",  "FRI.",  "SAT.",  "JAN.~", "FEB.~",
    "MAR.~", "APR.~", "MAY~", "JUN.~", "JUL.~", "AUG.~", "SEP.~", "OCT.~", "NOV.~", "DEC.~",
};

constexpr unsigned char kDegree = 0xA9;

__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...) {
    char buf[64];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    if (n <= 0) return {};
    // vsnprintf returns the untruncated length, so it is capped at the 63 characters that buf can
    // hold.
    return std::string(buf, std::min(static_cast<std::size_t>(n), sizeof buf - 1));
}

}  // namespace

std::string_view insertionString(int id) {
    if (id < kStringAm || id >= kStringAm + static_cast<int>(kStrings.size())) return {};
    return kStrings[static_cast<std::size_t>(id - kStringAm)];
}

std::string insertionText(int kind, const std::tm& t, bool twentyFourHour) {
    const int year = t.tm_year + 1900;
    const int yy = year < 2000 ? year - 1900 : year - 2000;
    const int month = t.tm_mon + 1;
    const int day = t.tm_mday;
    switch (kind) {
    // The number 0, distinct from the character '0' (48) below.
    case 0: {
        if (twentyFourHour) return format("%d:%02d", t.tm_hour, t.tm_min);
        // 13 becomes 1, while 12 and 0 stay as they are.
        const int hour = t.tm_hour > 12 ? t.tm_hour - 12 : t.tm_hour;
        const std::string_view half = insertionString(t.tm_hour < 12 ? kStringAm : kStringPm);
        return format("%d:%02d ", hour, t.tm_min) + std::string(half);
    }
    case '0': return format("%d/%d/%02d", month, day, yy);
    case '1': return format("%d/%d/%02d", day, month, yy);
    case '2': return format("%d-%d-%02d", month, day, yy);
    case '3': return format("%d-%d-%02d", day, month, yy);
    case '4': return format("%d.%d.%02d", month, day, yy);
    case '5': return format("%d.%d.%02d", day, month, yy);
    case '6': return format("%d %d %02d", month, day, yy);
    case '7': return format("%d %d %02d", day, month, yy);
    case '8': {
        // A month out of range falls back to January, keeping the id inside the month names.
        const int m = (t.tm_mon >= 0 && t.tm_mon < 12) ? t.tm_mon : 0;
        return std::string(insertionString(kStringJanuary + m)) + format("%d,~%04d", day, year);
    }
    case '9': {
        const int d = (t.tm_wday >= 0 && t.tm_wday < 7) ? t.tm_wday : 0;
        return std::string(insertionString(kStringSunday + d));
    }
    // The degree byte is joined separately because a hex escape inside the literal would swallow
    // the C as another digit.
    case 28: return std::string("100") + static_cast<char>(kDegree) + "C";
    case 29: return std::string("212") + static_cast<char>(kDegree) + "F";
    default: return {};
    }
}

}  // namespace vexil::sim
