/*
 * Appends texts to a log file named after the local date, and deletes old files by the date read
 * back from their names. Each append asks the clock for the name, then opens and closes the file
 * itself, so no descriptor is held between calls and a text written after midnight goes to a new
 * file. At a job's end the block is appended first and pruning follows, whatever the append
 * returned. The functions that make a name and read its date share one layout and must change
 * together.
 */
#include "txhub/engine/txlog.h"

#include <cstdio>
#include <system_error>

#include <unistd.h>

#include "platform/profile.h"
#include "platform/regular_file.h"
#include "txhub/jobs/job_folder.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/settings_keys.h"

namespace vexil::txhub {

namespace fs = std::filesystem;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TxLog::TxLog(fs::path folder, const Clock& clock, fs::path settingsFile, OperatorPrompt& prompt, WritingSwitch writing)
    : folder_(std::move(folder)),
      clock_(clock),
      settingsFile_(std::move(settingsFile)),
      prompt_(prompt),
      writing_(std::move(writing)) {}

std::string TxLog::fileNameFor(const std::tm& local) {
    char name[16];
    // tm_mon counts from 0 and tm_year from 1900: 5 March 2001 is stored as 2, 5 and 101 and gives
    // 030501.log.
    std::snprintf(name, sizeof name, "%02d%02d%02d.log", (local.tm_mon + 1) % 100, local.tm_mday % 100,
                  local.tm_year % 100);
    return name;
}

fs::path TxLog::todaysFile() const { return folder_ / fileNameFor(clock_.localTime()); }

bool TxLog::append(std::string_view text, bool enabled) {
    if (!enabled) return true;
    // The program's own log: appended to only when it is a regular file.
    const int fd = openRegularFileForAppend(todaysFile(), Links::Refuse);
    if (fd < 0) {
        prompt_.showMessage(kLogOpenFailed, MessageIcon::Warning);
        return false;
    }
    // Switched on only once the file is open, so the early return above owes no call with false; a
    // failed write still reaches that call.
    if (writing_) writing_(true);
    const bool ok = writeAll(fd, text);
    ::close(fd);
    if (writing_) writing_(false);
    return ok;
}

std::string TxLog::shownInLog(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would compare as negative and be escaped; the
        // cast lets UTF-8 text through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) out.push_back(c);
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else out.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 0xF]);
    }
    return out;
}

std::string TxLog::ctimeText(std::time_t t) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return "\n";
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[tm.tm_wday % 7], kMonths[tm.tm_mon % 12],
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 1900 + tm.tm_year);
    return text;
}

std::string TxLog::jobEndBlock(std::time_t start, std::time_t end) {
    return "\r\nJob Started:\t" + ctimeText(start) + "\r\nJob Ended:\t" + ctimeText(end) + "\r\n\r\n\r\n\r\n";
}

void TxLog::logJobEnd(std::time_t start, std::time_t end, bool enabled) {
    if (!enabled) return;
    append(jobEndBlock(start, end), true);
    prune();
}

std::time_t TxLog::dateOfLogName(std::string_view name) {
    if (name.size() != 10 || !matchesPattern("??????.log", name)) return -1;
    for (std::size_t i = 0; i < 6; ++i)
        if (!isDigit(name[i])) return -1;
    auto two = [&](std::size_t at) { return (name[at] - '0') * 10 + (name[at + 1] - '0'); };
    const int year = two(4);
    std::tm tm{};
    tm.tm_mon = two(0) - 1;
    tm.tm_mday = two(2);
    tm.tm_year = (year < 90 ? 2000 + year : 1900 + year) - 1900;
    // Lets mktime find out whether daylight saving time applies on that date; a fixed 0 would put
    // summer dates an hour off midnight.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void TxLog::prune() {
    const long days =
        ProfileFile(settingsFile_).getInt(settings::kLogOptions, settings::kDaysToTrack, settings::kDaysToTrackDefault);
    if (days <= 0) return;  // 0: keep every file; a negative count would delete today's file too
    // A span past the range of time_t puts the cut-off before any date a name can give.
    std::time_t span = 0;
    std::time_t cutoff = 0;
    if (__builtin_mul_overflow(static_cast<std::time_t>(days), std::time_t{86400}, &span) ||
        __builtin_sub_overflow(clock_.now(), span, &cutoff))
        return;
    for (const std::string& name : listFiles(folder_, "*.log")) {
        const std::time_t date = dateOfLogName(name);
        // With 7 days and a clock at noon on 10 March, the cut-off is noon on 3 March: the file of
        // the 3rd, dated at its midnight, goes and that of the 4th stays.
        if (date == -1 || date > cutoff) continue;
        std::error_code ec;
        // The error code overload does not throw when a file cannot be removed, so the loop goes
        // on to the next name.
        fs::remove(folder_ / name, ec);
    }
}

}  // namespace vexil::txhub
