// Lines on standard error (or output) of the mode without a window, as the
// system journal reads them when the stream is its own: a service manager
// that connects a stream to the journal names it in JOURNAL_STREAM
// ("device:inode"), and a line that starts "<N>" is then logged with
// priority N (sd-daemon(3)). Written here: the check is a stat and the
// prefix three bytes, not worth a library.
#pragma once

#include <iosfwd>
#include <string_view>

namespace vexil::txhub {

/// The priorities a line is written with (syslog's numbers).
enum class LinePriority { Error = 3, Warning = 4, Notice = 5, Info = 6 };

/// True when descriptor `fd` is the stream that `journalStream` (the value
/// of JOURNAL_STREAM, "device:inode" in decimal) names.
bool isJournalStream(int fd, std::string_view journalStream);
/// The same with JOURNAL_STREAM of this process; false when it is not set.
bool isJournalStream(int fd);

/// One stream that takes whole lines: each write is one line (line breaks
/// inside the text are written as blanks), with its priority prefix when
/// `journal`.
class ConsoleLines {
public:
    ConsoleLines(std::ostream& out, bool journal) : out_(out), journal_(journal) {}
    void write(LinePriority priority, std::string_view text);
    bool journal() const { return journal_; }

private:
    std::ostream& out_;
    bool journal_;
};

/// `text` as one line on standard error (std::cerr), with its priority when
/// the journal reads it.
void stderrLine(LinePriority priority, std::string_view text);

}  // namespace vexil::txhub
