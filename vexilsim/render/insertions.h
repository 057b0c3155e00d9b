// The texts of the insertion words (time, date, temperature) and the
// numbered strings they use. Whether the time is in 24-hour form is the
// caller's (the renderer's option, which the window sets from its menu).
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
