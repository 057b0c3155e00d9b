// The transmission log: one plain-text file a day in the home folder, named
// MMDDYY.log from the local date when a text is written, appended to only,
// lines ending in CR LF. The transmission run and the sign checks append
// their texts; at the end of each job the job's times are written and daily
// files older than "Days to Track" are deleted.
//
// Settings ("Log Options" of the program settings, read afresh each time):
// "Days To Track" (default 7; 0 keeps every file). Whether anything is
// written at all ("Log Enabled") is the caller's argument, read by the run
// at its start.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "txhub/jobs/operator_prompt.h"

namespace vexil::txhub {

class TxLog {
public:
    /// Runs with true before a text is appended and with false after it (the
    /// application's log-busy flag).
    using WritingSwitch = std::function<void(bool writing)>;

    /// `folder`: where the daily files live (the home folder). `writing` may
    /// be empty. The clock and the prompt must outlive the writer.
    TxLog(std::filesystem::path folder, const Clock& clock, std::filesystem::path settingsFile, OperatorPrompt& prompt,
          WritingSwitch writing = {});

    /// Appends `text` to today's file, creating it. Nothing when `enabled` is
    /// false. When the file cannot be opened or created the operator gets the
    /// warning "Could Not Open/Create TEMPLOG.TXT" and false comes back.
    bool append(std::string_view text, bool enabled);

    /// The job's end: appends the block with the start and end times and
    /// deletes old daily files. Nothing when `enabled` is false.
    void logJobEnd(std::time_t start, std::time_t end, bool enabled);

    /// Deletes the daily files dated at or before now minus "Days to Track"
    /// days (86400 s each); nothing when that setting is 0 (or negative). Only names of the
    /// form MMDDYY.log are considered: other files are not the log's.
    void prune();

    /// Today's file.
    std::filesystem::path todaysFile() const;

    /// "MMDDYY.log" for a local date.
    static std::string fileNameFor(const std::tm& local);
    /// The job block: CR LF "Job Started:" TAB ctime(start) CR LF "Job Ended:"
    /// TAB ctime(end) then CR LF four times (ctime's own line feed included).
    static std::string jobEndBlock(std::time_t start, std::time_t end);
    /// The ctime form of `t` in local time: "Mon Mar  5 14:02:09 2001\n".
    static std::string ctimeText(std::time_t t);
    /// `text` (a site name, an address: outside input) as it may go into a
    /// log line: control characters are written escaped ("\r", "\n", "\t",
    /// else "\xHH"), so no input can break a line or forge one.
    static std::string shownInLog(std::string_view text);
    /// Local midnight of the date a daily file's name gives (year below 90 is
    /// 20xx, else 19xx); -1 when the name is not of the form MMDDYY.log.
    static std::time_t dateOfLogName(std::string_view name);

private:
    std::filesystem::path folder_;
    const Clock& clock_;
    std::filesystem::path settingsFile_;
    OperatorPrompt& prompt_;
    WritingSwitch writing_;
};

}  // namespace vexil::txhub
