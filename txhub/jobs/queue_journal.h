// The queue's journal: the submissions of the jobs in the queue, kept in the
// home folder so that a copy that dies (kill -9, a crash, a power cut)
// loses track of none of them. It is rewritten in one atomic replace on
// every change of the queue, one line per job in queue order:
//
//   <job number> TAB <submission text>
//
// with "\\", "\r" and "\n" in the text written as backslash escapes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regular_file.h"

namespace vexil::txhub {

inline constexpr const char* kQueueJournalFile = "queue.journal";

/// A text on one line of the journal: "\\", "\r" and "\n" as backslash
/// escapes; and back.
std::string journalEscaped(std::string_view text);
std::string journalUnescaped(std::string_view text);

class QueueJournal {
public:
    struct Entry {
        int job = 0;
        std::string submission;
    };

    /// The journal of `home`; nothing is read or written until asked.
    explicit QueueJournal(std::filesystem::path home);

    /// The entries the file holds, each job once, at its first line (lines
    /// that cannot be read are skipped); empty when there is no file, and
    /// when the name holds no regular file (why it gave none in `why`).
    std::vector<Entry> load(FileRefusal* why = nullptr) const;
    /// True when the file exists: a copy has kept a queue in this home.
    bool exists() const;

    /// The job is queued with `submission` (a job queued again keeps one
    /// entry, the latest). False when the file could not be written.
    bool add(int job, std::string_view submission);
    /// The job left the queue.
    bool remove(int job);
    /// Starts from `entries` (what a start-up takes over) and writes them.
    bool reset(std::vector<Entry> entries);

    const std::filesystem::path& file() const { return file_; }

private:
    bool write() const;
    std::filesystem::path file_;
    std::vector<Entry> entries_;
};

}  // namespace vexil::txhub
