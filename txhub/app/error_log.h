// The Error Log: the failed jobs recorded in resubmit.ini (home folder), and
// what the operator does with them: look at one, resubmit jobs to the send
// queue, or delete them with their folders. All reads and writes go through
// ProfileFile, so the file is read afresh at every step.
//
// resubmit.ini holds an index, section "Resubmittals" with "Resub1",
// "Resub2", ... each naming a failed job, and one section per job named by
// its number (the names are in resubmit_names.h). Readers walk
// the index from 1 and stop at the first key that is missing or empty.
//
// A list line reads "Job #<n>" TAB site name TAB driver name TAB time stamp,
// each of the three values cut to 19 bytes (a read into 20 bytes).
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"
#include "txhub/jobs/resubmit_names.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

class CTxhubApp;

/// The list line's values are read into buffers of this size.
inline constexpr std::size_t kErrorLineBuffer = 20;
/// The Details dialog and the resubmission read values into 100 bytes.
inline constexpr std::size_t kFailedJobBuffer = 100;

/// The index values from "Resub1" up to the first missing or empty key.
std::vector<std::string> readResubmitIndex(const ProfileFile& file, std::size_t buffer = kErrorLineBuffer);

/// The list line of the job whose index value is `jobText`.
std::string errorLogLine(const ProfileFile& file, std::string_view jobText);
/// One line per indexed job, in index order.
std::vector<std::string> readErrorLogLines(const ProfileFile& file);

/// The job number of a list line: the text before the first TAB, after its
/// last '#', as the C library's atoi reads it.
int jobNumberOfErrorLine(std::string_view line);

/// Replaces the index by one key per line, "Resub<i+1>" = the line's text
/// after its first five characters ("Job #") up to the first TAB. False when
/// the file could not be written.
bool rewriteResubmitIndex(ProfileFile& file, const std::vector<std::string>& lines);

/// The fields of the Details dialog, as stored (texts of at most 99 bytes).
struct FailedJobDetails {
    std::string jobNumber;
    std::string siteName, driverName, phoneNumber;
    std::string port, baudRate, dataBits, parity;  ///< parity as shown: "Even" or "None"
    std::string network, wireless, errorCheck, startTime, stopTime;
    std::string modemInit, pagerHeader, pagerTrailer, carrierPhoneNumber, dialPrefix;
    std::string tcpip, ipPort, ipAddress;
};

/// Walks the index (100-byte reads) to the value that equals `jobNumber`
/// and reads that job's section; every field empty when the job is not
/// indexed (job number 0: nothing selected).
FailedJobDetails readFailedJobDetails(const ProfileFile& file, int jobNumber);

/// "Even" when the stored parity text holds "69" (the code of 'E'), else "None".
std::string parityShown(std::string_view stored);

/// The records that a submission of the same job would queue, built from the
/// job's section and the files of `jobFolder` (config.tbl, run.seq, the
/// "*.ez*" files, in that order). Empty with the reason in `problem` when the
/// section's port and link settings cannot be used (a hand-edited file), or
/// the folder holds no file to send.
std::vector<std::unique_ptr<SendJob>> sendJobsFromRecord(const ProfileFile& file, int jobNumber,
                                                         const std::filesystem::path& jobFolder, std::string* problem);

/// The Error Log dialog's model: its list lines and the three actions.
class ErrorLog {
public:
    /// `app` must outlive the model; resubmit.ini is read from its home folder.
    explicit ErrorLog(CTxhubApp& app);

    /// Reads the list afresh from the file.
    void reload();
    const std::vector<std::string>& lines() const { return lines_; }
    std::filesystem::path file() const;

    /// Resubmit of the lines at `selected` (indexes into lines()), from the
    /// last to the first. Nothing selected: text 2011. Each job whose folder
    /// exists and whose record is usable has its records appended to the
    /// queue, its section deleted, its line taken out of the list, the index
    /// rewritten from the lines left and a row added to the job list; a run
    /// is posted when none is active. A job that cannot be queued gets a
    /// message and keeps its line and its record.
    void resubmit(std::vector<std::size_t> selected);

    /// Delete of the lines at `selected`, from the last to the first: the
    /// job's section goes, the index is rewritten from the lines left, and
    /// the job folder is emptied and removed. The question (2020) is the
    /// dialog's; this is what its "Yes" does.
    void remove(std::vector<std::size_t> selected);

private:
    CTxhubApp& app_;
    std::vector<std::string> lines_;
};

}  // namespace vexil::txhub
