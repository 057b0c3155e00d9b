/*
 * Keeps a list of job ids in memory and a text copy of it in one file. The constructor reads the
 * file once; after that taking, setState and drop change the list first and then call write(),
 * which prunes ended ids and replaces the file. The order of an id's states is up to the caller,
 * as setState accepts whichever it is given. Nothing here locks.
 */
#include "txhub/fleet/job_ids.h"

#include <algorithm>
#include <sstream>
#include <system_error>

#include "platform/number_text.h"
#include "platform/regular_file.h"
#include "txhub/jobs/queue_journal.h"
#include "txhub/jobs/submission.h"

namespace vexil::txhub::fleet {

namespace {

bool ended(JobIds::State s) { return s == JobIds::State::Sent || s == JobIds::State::Failed; }

// The fields of a line, split at its first `count - 1` TABs.
std::vector<std::string_view> fields(std::string_view line, std::size_t count) {
    // The last field keeps further TABs, and a line with too few gives fewer fields, which the
    // constructor skips. The views point into `line`'s text, which must outlive them.
    std::vector<std::string_view> out;
    while (out.size() + 1 < count) {
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos) break;
        out.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    out.push_back(line);
    return out;
}

}  // namespace

JobIds::JobIds(const std::filesystem::path& home, std::size_t maxEnded)
    : file_(home / "fleet" / "ids"), maxEnded_(maxEnded) {
    std::error_code ec;
    std::filesystem::create_directory(file_.parent_path(), ec);
    const auto text = readRegularFile(file_, Links::Refuse);
    if (!text) return;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        const auto f = fields(line, 5);
        if (f.size() != 5 || f[3].size() != 1 || std::string_view("PQSF").find(f[3][0]) == std::string_view::npos)
            continue;
        const auto job = parseJobNumber(f[1]);
        const auto time = parseInteger<long long>(f[2], 0, 1LL << 40);
        // When an id stands in the file twice, the first line wins.
        if (!job || !time || find(f[0])) continue;
        entries_.push_back(
            {std::string(f[0]), *job, static_cast<std::time_t>(*time), State(f[3][0]), journalUnescaped(f[4])});
    }
}

const JobIds::Entry* JobIds::find(std::string_view id) const {
    // The pointer returned leads into entries_, so use it before the next change to the list.
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    return it == entries_.end() ? nullptr : &*it;
}

const JobIds::Entry* JobIds::queuedJob(int job) const {
    // Only taking and queued ids hold a job number, so an ended id may carry the same one; the
    // state is compared as well.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->job == job && it->state == State::Queued) return &*it;
    return nullptr;
}

bool JobIds::taking(std::string_view id, int job, std::string_view submission, std::time_t now) {
    if (find(id)) return false;
    entries_.push_back({std::string(id), job, now, State::Taking, std::string(submission)});
    // write() may remove ended ids, but the new one is taking and stays last, so pop_back() takes
    // off exactly that entry.
    if (write(now)) return true;
    entries_.pop_back();
    return false;
}

bool JobIds::setState(std::string_view id, State state, std::time_t now) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return false;
    const Entry before = *it;
    it->state = state;
    // The days an ended id is kept count from this change, not from when the job was taken.
    it->time = now;
    if (state != State::Taking) it->submission.clear();
    if (write(now)) return true;
    *it = before;
    return false;
}

bool JobIds::drop(std::string_view id) {
    const auto before = entries_;
    std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
    if (entries_.size() == before.size()) return true;
    // There is no clock value here, and 0 skips the pruning by age; the bound on the count still
    // applies.
    if (write(0)) return true;
    entries_ = before;
    return false;
}

bool JobIds::write(std::time_t now) {
    // Ended ids older than the days kept go, then the oldest beyond the count.
    if (now > 0) {
        const std::time_t oldest = now - static_cast<std::time_t>(kIdDays) * 24 * 3600;
        std::erase_if(entries_, [oldest](const Entry& e) { return ended(e.state) && e.time < oldest; });
    }
    std::size_t endedCount = static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return ended(e.state); }));
    // The list is in the order the ids were taken, so the front goes first. With a bound of 2 and
    // the states S, Q, F, S, three have ended: the first S is erased and the loop stops.
    for (auto it = entries_.begin(); endedCount > maxEnded_ && it != entries_.end();) {
        if (ended(it->state)) {
            it = entries_.erase(it);
            --endedCount;
        } else {
            ++it;
        }
    }
    std::string text;
    for (const Entry& e : entries_)
        text += e.id + "\t" + std::to_string(e.job) + "\t" + std::to_string(static_cast<long long>(e.time)) + "\t" +
                static_cast<char>(e.state) + "\t" + journalEscaped(e.submission) + "\n";
    return replaceFile(file_, text);
}

}  // namespace vexil::txhub::fleet
