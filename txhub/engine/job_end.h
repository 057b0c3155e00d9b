// JobEnd: the end of one job on its link. Over a link that still works the
// sign's clock is set (after the packet header captured from the job's first
// file) and "receipt.bp" goes last; then the job folder is removed when it
// emptied, or the job is recorded for resubmission (resubmit.ini, "errorbox",
// the failure shown) when it did not go through whole; a modem hangs up, the
// link closes, the queue drops the job's records and the log gets the job's
// times. A job whose link cannot be opened at all is dropped the same way,
// without the sign's clock and receipt.
//
// Ownership: it keeps the failure record's file and, for the job in progress,
// the packet header and whether a file of it could not be opened. It borrows
// the session, the file sender (for the receipt), the report and the shared
// queue, surface and clock it is made with.
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

#include "txhub/engine/resubmit.h"
#include "txhub/engine/run_host.h"

namespace vexil::txhub {

class FileSender;
class LinkSession;
class RunReport;

/// Pauses of the end of a job, in ms.
inline constexpr TickMs kClockPauseMs = 500;
inline constexpr TickMs kReceiptPauseMs = 1000;

inline constexpr std::string_view kReceiptFileName = "receipt.bp";
inline constexpr std::string_view kJobTerminatedText = "Job Terminated By User";
inline constexpr std::string_view kJobLeftQueuedText = "Job Stopped With The Program, Still Queued";

class JobEnd {
public:
    JobEnd(LinkSession& session, FileSender& sender, RunReport& report, JobQueue& queue, OperatorSurface& surface,
           RunClock& clock, FailureRecorder::Starter errorBox);

    /// Keeps the packet header of `jobNumber`'s first file, read from the
    /// head of `file` (returned to its beginning); later files of the job
    /// leave it.
    void captureHeader(std::istream& file, int jobNumber);
    /// A file of the job could not be opened: it did not go through whole,
    /// even when its folder empties.
    void fileMissing() { fileMissing_ = true; }

    /// The end of `record`'s job after its last file (or a failure), its
    /// folder `folder`.
    void end(const SendJob& record, const std::filesystem::path& folder);
    /// The end of a job that never reached its sign: the link closes, the
    /// records go, and the job is recorded when files are left.
    void drop(const SendJob& record, const std::filesystem::path& folder);
    /// The program stops in the middle of `record`'s job: a modem hangs up
    /// and the link closes, but the job stays as it is, its files and its
    /// records kept (the queue's journal queues it again at the next start),
    /// nothing set on the sign, nothing recorded for resubmission.
    void leave(const SendJob& record);

private:
    void sendReceipt(const std::filesystem::path& folder);
    void recordFailure(const SendJob& job);
    bool twentyFourHourClock() const;
    /// The job's state goes with it: a later job with its number captures
    /// its own header.
    void forgetJob();

    LinkSession& session_;
    FileSender& sender_;
    RunReport& report_;
    JobQueue& queue_;
    OperatorSurface& surface_;
    RunClock& clock_;
    EventLoop& loop_;
    FailureRecorder failures_;
    bool fileMissing_ = false;  ///< a file of the current job could not be opened
    int headerJob_ = -1;        ///< the job whose first file gave packetHeader_
    std::string packetHeader_;
};

}  // namespace vexil::txhub
