// The section and key names of the Communications Manager's own settings
// (the program's settings file, "Brenlow Devices, Inc./txhub.ini"), with
// their defaults. Keys are matched without regard to letter case; "Days to
// Track" is read as written here, the options dialog writes "Days To Track".
#pragma once

namespace vexil::txhub::settings {

inline constexpr const char* kSettings = "Settings";
inline constexpr const char* kErrorChecking = "ErrorChecking";  ///< default 0
inline constexpr int kErrorCheckingDefault = 0;
inline constexpr const char* kTwentyFourHourClock = "24HourClock";  ///< default 0
inline constexpr int kTwentyFourHourClockDefault = 0;

inline constexpr const char* kLogOptions = "Log Options";
inline constexpr const char* kLogEnabled = "Log Enabled";  ///< default 1
inline constexpr int kLogEnabledDefault = 1;
inline constexpr const char* kDaysToTrack = "Days to Track";  ///< default 7; 0 keeps every file
inline constexpr int kDaysToTrackDefault = 7;

}  // namespace vexil::txhub::settings
