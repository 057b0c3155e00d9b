/*
 * Loads a log for display within fixed bounds, names the day's log and hands out the turn to write
 * it. Loading reads up to the limit, replaces control bytes, splits the text and cuts long lines,
 * in that order, then appends a bracketed notice for each kind of change.
 */
#include "txhub/app/log_viewer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/regular_file.h"

namespace vexil::txhub {

std::string dailyLogName(const std::tm& local) {
    char name[32];
    // tm_mon counts from 0 and tm_year from 1900, so 5 March 2024 gives "030524.log". The
    // remainders hold each part to two digits, and the added 100 keeps a year before 1900 from
    // going negative.
    std::snprintf(name, sizeof name, "%02d%02d%02d.log", (local.tm_mon + 1) % 100, local.tm_mday % 100,
                  ((local.tm_year % 100) + 100) % 100);
    return name;
}

std::vector<std::string> splitLogLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        // CR ends a line and LF is dropped, so text ending in CR LF yields a last empty line, and
        // empty text yields one empty line.
        if (c == '\r') {
            lines.push_back(std::move(line));
            // A moved-from string has no specified content, so it is cleared before reuse.
            line.clear();
        } else if (c != '\n') {
            line.push_back(c);
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

LoadedLog loadLogFile(const std::filesystem::path& file, std::size_t limit) {
    LoadedLog out;
    // Only a regular file is shown: a FIFO or a device under a log's name
    // would hold the viewer.
    const int fd = openRegularFile(file, Links::Follow);
    if (fd < 0) return out;
    out.opened = true;
    struct stat st {};
    out.fileSize = ::fstat(fd, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
    // One byte past the limit tells a longer file.
    std::string data(limit + 1, '\0');
    std::size_t got = 0;
    // One read may return less than asked, so reading goes on until the buffer is full, the file
    // ends or an error comes; what was read before an error is still shown.
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.truncated = got > limit;
    data.resize(std::min(got, limit));
    for (char& c : data) {
        // As a signed char, bytes from 0x80 up would compare below 0x20 and turn into dots;
        // unsigned, they are kept.
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && c != '\t' && c != '\r' && c != '\n') || b == 0x7F) {
            c = '.';
            out.notText = true;
        }
    }
    out.lines = splitLogLines(data);
    for (std::string& line : out.lines)
        if (line.size() > kLogLineLimit) {
            line.resize(kLogLineLimit);
            line += "...";
            out.linesCut = true;
        }
    // The notices are added after the cutting loop, so they are never shortened themselves.
    if (out.truncated)
        out.lines.push_back("[Only the first " + std::to_string(limit / 1024) + " KiB of this " +
                            std::to_string(out.fileSize) + "-byte file are shown.]");
    if (out.notText) out.lines.push_back("[This file holds bytes that are not text; they are shown as dots.]");
    if (out.linesCut)
        out.lines.push_back("[Lines longer than " + std::to_string(kLogLineLimit) + " characters are cut.]");
    return out;
}

bool takeLogTurn(EventLoop& loop, AppFlags& flags) {
    // On true the caller holds the flag and has to clear it, or the next call waits until the loop
    // quits. On false the flag was not taken. The second quitting test catches a quit that came
    // during the last wait.
    while (flags.writingLog()) {
        if (loop.quitting()) return false;
        loop.waitFor(100);
    }
    if (loop.quitting()) return false;
    flags.setWritingLog(true);
    return true;
}

}  // namespace vexil::txhub
