// Section and key names of the Communications Manager's own settings file
// (txhub.ini under the user's configuration folder), with their defaults.
// Value names match without regard to letter case, so "Days to Track", as the
// log writer reads it, is the same key as "Days To Track".
#pragma once

namespace vexil::txhub::settings {

inline constexpr const char* kSettings = "Settings";
inline constexpr const char* kErrorChecking = "ErrorChecking";  ///< default 0
inline constexpr const char* kClock24 = "24HourClock";          ///< 1: log times in 24-hour form; default 0

inline constexpr const char* kLogOptions = "Log Options";
inline constexpr const char* kLogEnabled = "Log Enabled";     ///< 1: write transmission logs; default 1
inline constexpr const char* kLogLimited = "Log Limited";     ///< 1: keep a limited number of days; default 1
inline constexpr const char* kDaysToTrack = "Days To Track";  ///< days kept when limited, 0 when not; default 1

inline constexpr long kLogEnabledDefault = 1;
inline constexpr long kLogLimitedDefault = 1;
/// The Options dialog's default; the log writer's own default for an absent
/// key is 7 (it never sees this one unless the dialog wrote it).
inline constexpr long kDaysToTrackDefault = 1;
inline constexpr long kClock24Default = 0;

}  // namespace vexil::txhub::settings
