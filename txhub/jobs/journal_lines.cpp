/*
 * Decides whether a descriptor is the stream named in JOURNAL_STREAM, by comparing device and
 * inode, and writes texts as single lines that carry a priority prefix if so.
 */
#include "txhub/jobs/journal_lines.h"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace vexil::txhub {

namespace {

bool parseNumber(std::string_view text, unsigned long long& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The digits must fill the whole text: "12a" stops at the 'a' and fails, as does an empty half
    // beside the colon.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

bool isJournalStream(int fd, std::string_view journalStream) {
    const auto colon = journalStream.find(':');
    if (colon == std::string_view::npos) return false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    if (!parseNumber(journalStream.substr(0, colon), device) || !parseNumber(journalStream.substr(colon + 1), inode))
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    // Both must agree, because an inode number is unique only within its device.
    return static_cast<unsigned long long>(st.st_dev) == device && static_cast<unsigned long long>(st.st_ino) == inode;
}

bool isJournalStream(int fd) {
    const char* value = std::getenv("JOURNAL_STREAM");
    return value != nullptr && isJournalStream(fd, value);
}

void ConsoleLines::write(LinePriority priority, std::string_view text) {
    std::string line;
    // The 4 extra bytes hold a prefix such as "<3>" and the line end.
    line.reserve(text.size() + 4);
    if (journal_) line += "<" + std::to_string(static_cast<int>(priority)) + ">";
    // A break inside the text would start a second line without a priority of its own.
    for (char c : text) line.push_back(c == '\r' || c == '\n' ? ' ' : c);
    line.push_back('\n');
    out_ << line;
    out_.flush();
}

void stderrLine(LinePriority priority, std::string_view text) {
    ConsoleLines(std::cerr, isJournalStream(STDERR_FILENO)).write(priority, text);
}

}  // namespace vexil::txhub
