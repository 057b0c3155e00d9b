/*
 * Keeps the queue's submissions in memory and writes the whole list to the file when it changes.
 * load() returns what the file holds without taking it into entries_, so a start must pass the
 * jobs it keeps to reset(); an add() before that would replace the file with the new job alone.
 * The list in memory changes first and stays changed if the write fails, so a later successful
 * write includes that change.
 */
#include "txhub/jobs/queue_journal.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/regular_file.h"
#include "txhub/jobs/submission.h"

namespace vexil::txhub {

std::string journalEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Without this, a backslash followed by an 'n' in the submission would come back as a line
        // break.
        if (c == '\\') out += "\\\\";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out.push_back(c);
    }
    return out;
}

std::string journalUnescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has no partner and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char next = text[++i];
        out.push_back(next == 'r' ? '\r' : next == 'n' ? '\n' : next);
    }
    return out;
}

QueueJournal::QueueJournal(std::filesystem::path home) : file_(std::move(home) / kQueueJournalFile) {}

bool QueueJournal::exists() const {
    std::error_code ec;
    // Asks about the name itself, so a link whose target is gone still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(file_, ec));
}

std::vector<QueueJournal::Entry> QueueJournal::load(FileRefusal* why) const {
    std::vector<Entry> out;
    // The program's own file: never a link, never a FIFO that holds the start.
    const std::optional<std::string> text = readRegularFile(file_, Links::Refuse, why);
    if (!text) return out;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first tab separates; later ones belong to the submission, as tabs are not
        // escaped.
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const auto job = parseJobNumber(std::string_view(line).substr(0, tab));
        // A set of jobs: a job listed again keeps its first place.
        if (!job || std::any_of(out.begin(), out.end(), [&](const Entry& e) { return e.job == *job; })) continue;
        out.push_back({*job, journalUnescaped(std::string_view(line).substr(tab + 1))});
    }
    return out;
}

bool QueueJournal::add(int job, std::string_view submission) {
    // A job queued again loses its old place and goes to the end.
    std::erase_if(entries_, [job](const Entry& e) { return e.job == job; });
    entries_.push_back({job, std::string(submission)});
    return write();
}

bool QueueJournal::remove(int job) {
    const auto before = entries_.size();
    std::erase_if(entries_, [job](const Entry& e) { return e.job == job; });
    // If the job was not listed, nothing is written and the result is true.
    return before == entries_.size() || write();
}

bool QueueJournal::reset(std::vector<Entry> entries) {
    entries_ = std::move(entries);
    return write();
}

bool QueueJournal::write() const {
    std::string text;
    for (const Entry& e : entries_) text += std::to_string(e.job) + "\t" + journalEscaped(e.submission) + "\n";
    return replaceFile(file_, text);
}

}  // namespace vexil::txhub
