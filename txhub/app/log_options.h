// The Options dialog's model: the log options and the clock setting in the
// program's settings file.
#pragma once

#include <string>
#include <string_view>

#include "platform/profile.h"

namespace vexil::txhub {

/// How many characters the days field takes.
inline constexpr int kDaysToTrackMaxLength = 6;

struct LogOptions {
    bool logEnabled = true;
    bool logLimited = true;
    long daysToTrack = 1;  ///< shown when limited
    bool clock24 = false;
};

/// The values as the dialog opens with them (defaults: enabled, limited,
/// 1 day, 12-hour clock).
LogOptions readLogOptions(const ProfileFile& settings);

/// What OK writes: "Log Enabled" 0/1; with `limited` "Log Limited" 1 and
/// "Days To Track" = `daysText` as atoi reads it ("abc" gives 0; a negative
/// number gives 0 too), else "Log Limited" 0 and "Days To Track" 0; last
/// "24HourClock" 0/1. False when the file could not be written.
bool writeLogOptions(ProfileFile& settings, bool enabled, bool limited, std::string_view daysText, bool clock24);

}  // namespace vexil::txhub
