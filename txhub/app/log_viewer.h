// The Transmission Log viewer's model: the daily log's name, the wait for the
// log writer, and a log file cut into the lines the list shows.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"
#include "txhub/app/app_state.h"

namespace vexil::txhub {

/// "MMDDYY.log" for a local date: month and day zero-padded; the year is
/// tm_year (years since 1900) zero-padded to two digits, cut to its last two
/// when it has three (2003 gives "03").
std::string dailyLogName(const std::tm& local);

/// The lines of a log text: each CR ends a line and LF bytes are dropped;
/// the text after the last CR is a line too (so a text ending in CR LF ends
/// with an empty line, and an empty text is one empty line).
std::vector<std::string> splitLogLines(std::string_view text);

/// What the viewer loads of a file at most, so a huge or foreign file cannot
/// hold up the window.
inline constexpr std::size_t kLogLoadLimit = 4 * 1024 * 1024;
/// Longest line the list shows; longer ones are cut.
inline constexpr std::size_t kLogLineLimit = 2000;

struct LoadedLog {
    bool opened = false;  ///< the file could be opened
    std::vector<std::string> lines;
    std::uintmax_t fileSize = 0;
    bool truncated = false;  ///< only the first kLogLoadLimit bytes were read
    bool notText = false;    ///< the file held zero or other control bytes (shown as '.')
    bool linesCut = false;   ///< a line was longer than kLogLineLimit
};

/// Reads `file` (at most `limit` bytes) and splits it into lines. Control
/// bytes other than TAB are shown as '.'; when anything was cut or replaced
/// a last line in square brackets says what.
LoadedLog loadLogFile(const std::filesystem::path& file, std::size_t limit = kLogLoadLimit);

/// The viewer's turn at the log: while the application's log-busy flag is
/// set, lets `loop` run (it sleeps on the loop, 100 ms at a time); then sets
/// the flag for the viewer. False, with the flag untouched, when the loop is
/// quitting.
bool takeLogTurn(EventLoop& loop, AppFlags& flags);

}  // namespace vexil::txhub
