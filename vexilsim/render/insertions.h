// The texts of the insertion words (time, date, temperature) and the
// numbered strings they use, and the process-wide 24-hour clock flag that
// the simulator window sets from its menu and settings.
//
// Strings: 128 "AM", 129 "PM", 130-136 the day names "SUN." to "SAT.",
// 137-148 the month names "JAN.~" to "DEC.~" ('~' is drawn as a blank that
// does not count in the colour sequence).
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace vexil::sim {

inline constexpr int kStringAm = 128;
inline constexpr int kStringPm = 129;
inline constexpr int kStringSunday = 130;   ///< to 136 Saturday
inline constexpr int kStringJanuary = 137;  ///< to 148 December

/// String `id` (128-148); empty for any other id.
std::string_view insertionString(int id);

/// The 24-hour clock flag (default off). Safe from any thread.
void setTwentyFourHourClock(bool on);
bool twentyFourHourClock();

/// The text that insertion `kind` (the argument of an Insert word) stands
/// for at local time `t`:
///   0 the time, "%d:%02d" with the 24-hour clock, else "%d:%02d %s" with
///     the hour reduced by 12 after noon (midnight is 0) and "AM" before
///     12:00, "PM" from 12:00;
///   '0'-'7' the numeric dates (month or day first; '/', '-', '.' or ' '
///     between; two-digit year), '8' "%s%d,~%04d" (month name, day, year),
///     '9' the day name;
///   28 "100" 0xA9 "C", 29 "212" 0xA9 "F" (the simulator has no sensor);
///   anything else: empty.
/// The bytes are character codes of the sign (0xA9 the degree sign).
std::string insertionText(int kind, const std::tm& t, bool twentyFourHour);

}  // namespace vexil::sim
