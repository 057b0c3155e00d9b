/// The ids of the jobs a hub has taken from its broker, kept in the home
/// folder (fleet/ids) so that a job sent again (the sender did not see its
/// "queued") is not queued twice, whatever stopped the hub in between. One
/// line per id, rewritten in one atomic replace at every change:
///
///   <id> TAB <job> TAB <time> TAB <state> TAB <submission>
///
/// The state is P (taking: the files are being written and the job queued;
/// the submission is kept for the start after a crash), Q (queued), S
/// (sent) or F (failed). Ids of jobs that ended are kept kIdDays days, and
/// at most kMaxEndedIds of them (the oldest go first); taking and queued
/// ones stay until their job ends.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::txhub::fleet {

inline constexpr int kIdDays = 30;
inline constexpr std::size_t kMaxEndedIds = 20000;

class JobIds {
public:
    enum class State : char { Taking = 'P', Queued = 'Q', Sent = 'S', Failed = 'F' };
    struct Entry {
        std::string id;
        int job = 0;
        std::time_t time = 0;
        State state = State::Taking;
        std::string submission;  ///< while taking
    };

    /// The ids of `home` (its fleet folder made when missing); read now.
    /// `maxEnded`: the bound of ended ids kept.
    explicit JobIds(const std::filesystem::path& home, std::size_t maxEnded = kMaxEndedIds);

    const Entry* find(std::string_view id) const;
    /// The queued id of job `job`, if any.
    const Entry* queuedJob(int job) const;
    const std::vector<Entry>& entries() const { return entries_; }

    /// Each change is written before it returns; false when the file could
    /// not be written (the change is undone then).
    bool taking(std::string_view id, int job, std::string_view submission, std::time_t now);
    bool setState(std::string_view id, State state, std::time_t now);
    bool drop(std::string_view id);

    const std::filesystem::path& file() const { return file_; }

private:
    bool write(std::time_t now);
    std::filesystem::path file_;
    std::size_t maxEnded_;
    std::vector<Entry> entries_;
};

}  // namespace vexil::txhub::fleet
