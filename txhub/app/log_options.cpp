/*
 * Carries the log and clock options between the settings file and the dialog's values. Any nonzero
 * number reads as on, while writing stores plain 0 or 1.
 */
#include "txhub/app/log_options.h"

#include <algorithm>

#include "txhub/jobs/settings_keys.h"
#include "txhub/jobs/submission.h"

namespace vexil::txhub {

using namespace settings;

LogOptions readLogOptions(const ProfileFile& s) {
    LogOptions o;
    o.logEnabled = s.getInt(kLogOptions, kLogEnabled, kLogEnabledDefault) != 0;
    o.logLimited = s.getInt(kLogOptions, kLogLimited, kLogLimitedDefault) != 0;
    o.daysToTrack = s.getInt(kLogOptions, kDaysToTrackDialog, kDaysToTrackDialogDefault);
    o.clock24 = s.getInt(kSettings, kTwentyFourHourClock, kTwentyFourHourClockDefault) != 0;
    return o;
}

bool writeLogOptions(ProfileFile& s, bool enabled, bool limited, std::string_view daysText, bool clock24) {
    int days = 0;
    // The days text counts only when the log is limited: "30" then stores 30 and "-5" stores 0.
    if (limited) days = std::max(0, atoiField(daysText));
    // The chain stops at the first write that fails; later keys are not attempted and earlier
    // writes are not undone.
    return s.writeString(kLogOptions, kLogEnabled, enabled ? "1" : "0") &&
           s.writeString(kLogOptions, kLogLimited, limited ? "1" : "0") &&
           s.writeString(kLogOptions, kDaysToTrackDialog, std::to_string(days)) &&
           s.writeString(kSettings, kTwentyFourHourClock, clock24 ? "1" : "0");
}

}  // namespace vexil::txhub
