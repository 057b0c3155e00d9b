// The record of a failed job in resubmit.ini, and the start of "errorbox".
//
// A job that did not go through keeps its job folder and files; the run then
// records it here so that the operator can resubmit it from the Error Log.
// The file's names (index, keys and their order) are in
// txhub/jobs/resubmit_names.h.
//
// "Time Stamp" is the local time of the record in the C library's ctime form
// ("Wed Jan  2 02:03:55 1980"). The ctime line break is not stored: a profile
// value ends at its line (a stored line break would start a new line).
// Readers walk the index from 1 and stop at the first key that is missing
// or empty; a job recorded twice keeps its index key and gets its section
// rewritten.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "txhub/jobs/resubmit_names.h"

namespace vexil::txhub {

struct SendJob;

/// Index values are read as into a buffer of this many bytes.
inline constexpr std::size_t kResubmitIndexBuffer = 20;
/// The program started once per recorded failure.
inline constexpr const char* kErrorBoxProgram = "errorbox";

/// Writes the record of `job` (any record of the failed job: they share the
/// site's settings) into `resubmitFile`, stamped with `stamp`. Walks the
/// index from "Resub1" until a key is missing (or empty) or holds the job's
/// number, writes the number under the first missing key when it was not
/// found, then replaces the job's section with the keys above. False when
/// the file could not be written (the caller tells the operator; the job's
/// files stay in its folder either way).
bool writeResubmitRecord(const std::filesystem::path& resubmitFile, const SendJob& job, std::time_t stamp);

/// The command line "errorbox" gets for `job`: "--job" and its number, and
/// "--site" and its site when it has one.
std::vector<std::string> errorBoxArguments(const SendJob& job);

/// Starts "errorbox" (from the program folder, else from PATH) for `job`
/// without waiting for it. A program that is missing or does not start is
/// not reported: false comes back and nothing else happens.
bool startErrorBox(const SendJob& job);

/// What the run does with a failed job: start "errorbox" once and write the
/// record. The starter is replaceable for tests (which count its calls).
class FailureRecorder {
public:
    using Starter = std::function<void()>;
    /// `home` holds resubmit.ini. An empty `starter` starts the real "errorbox".
    explicit FailureRecorder(std::filesystem::path home, Starter starter = {});

    /// Starts the error box and writes the record; false when the record
    /// could not be written.
    bool record(const SendJob& job, std::time_t stamp);

    std::filesystem::path file() const { return home_ / resubmit::kFileName; }

private:
    std::filesystem::path home_;
    Starter starter_;
};

}  // namespace vexil::txhub
