// CommRun: the transmission run of the Communications Manager, what command
// 2000 does between the start and the end of a run (the host, run_host.h,
// calls sendJobs). Cycle by cycle it takes the next due record of the queue,
// converts the job's configuration, has the link session open the site's
// link (serial port, modem, TCP/IP client or printer port) when none is
// open and dial a modem once per job, has the file sender send the file,
// checks the sign, deletes the file when it went through, and after the
// job's last file hands the job to its end (the sign's clock, "receipt.bp",
// the emptied job folder removed or the job recorded for resubmission,
// hang-up, closing, the log).
//
// The parts of a run, each made for one link and given the shared queue,
// operator's surface and clock:
//   RunReport    status texts and today's log (run_report.h)
//   LinkSession  the job's link from its opening to its closing (link_session.h)
//   FileSender   one file over the session (file_sender.h)
//   JobEnd       the end of a job (job_end.h)
// CommRun holds one of each, with the sign checks, and runs the cycles.
//
// Ownership: the run owns its parts, and through the session the job's open
// link. The queue's records stay the document's; the run holds a pointer to
// the current one only, and the operator's removal of the active job reaches
// the run as the queue's terminate request.
//
// Waits: every wait lets the event loop run (removal and new submissions are
// handled at once) and sleeps on the device or on the loop until its
// deadline; each serial port the run opens waits on the application's loop
// (given when it opens it). The clock's progress ticker calls the run's
// one-second tick; the clock's pauses serve the pauses of 300, 500 and
// 1000 ms; a pager's packet delay waits on its own deadline.
//
// Nothing is lost: a link that fails in the middle of a file (a device that
// goes away, a TCP peer that resets, a modem that drops its carrier, a print
// queue that refuses the block) ends the job; the file and those not sent yet
// stay in the job folder and the job is recorded in resubmit.ini. The same
// holds for a job whose link cannot be opened at all.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "ports/printer/printer_output.h"
#include "txhub/engine/file_sender.h"
#include "txhub/engine/job_end.h"
#include "txhub/engine/link_session.h"
#include "txhub/engine/resubmit.h"
#include "txhub/engine/run_host.h"
#include "txhub/engine/run_report.h"
#include "txhub/engine/sign_check.h"

namespace vexil::txhub {

struct SendJob;
class JobFile;

/// How long a modem job listens for the modem's "NO CARRIER" after a file.
inline constexpr TickMs kCarrierListenMs = 100;

inline constexpr std::string_view kCannotDeleteText = "Cannot Delete ";
inline constexpr std::string_view kFileReplacedText = "was replaced while it was sent; the new file is kept";

struct CommRunSettings {
    /// Where printer-port blocks go (netuse.ini, the CUPS server).
    ports::PrinterSettings printer;
    /// Starts "errorbox" for a failed job; empty: the real program.
    FailureRecorder::Starter errorBox;
    /// Each job's log lines are kept and written as one block when the job
    /// ends (links sent side by side), not line by line.
    bool wholeLogBlocks = false;
};

class CommRun final : public TransmissionRun {
public:
    /// The queue, the surface and the clock must outlive the run; the run
    /// installs itself as the clock's progress tick.
    CommRun(JobQueue& queue, OperatorSurface& surface, RunClock& clock, CommRunSettings settings = {});
    /// The same with the three of one host.
    explicit CommRun(RunHost& host, CommRunSettings settings = {});
    ~CommRun() override;
    CommRun(const CommRun&) = delete;
    CommRun& operator=(const CommRun&) = delete;

    void sendJobs() override;

    /// The program is stopping (its service manager asked): the file being
    /// sent stops after its current block, the active job is left as it is
    /// (JobEnd::leave: its files stay, and so do its place in the queue's
    /// journal) and no further record is taken. `left` is posted once no
    /// run is in progress any more: at once when none is, else when the
    /// run in progress has ended.
    void stopAfterBlock(std::function<void()> left);

private:
    // One cycle for `record`, its steps in order; `begun`: a record of its
    // job was taken before this one.
    void cycle(SendJob& record, bool begun);
    void showFileOnPanel(SendJob& record);
    void fileCannotBeOpened(const SendJob& record, const std::filesystem::path& folder,
                            const std::filesystem::path& path);
    void sendAndCheck(SendJob& record, JobFile& file, const std::filesystem::path& path);
    bool moreOfJobAfter(const SendJob& record) const;
    void onProgressTick();

    JobQueue& queue_;
    OperatorSurface& surface_;
    RunClock& clock_;
    EventLoop& loop_;
    RunReport report_;
    SignCheck check_;
    LinkSession session_;
    FileSender sender_;
    JobEnd end_;
    bool running_ = false;
    std::function<void()> left_;  ///< posted when the stopped run has ended
    long elapsedSeconds_ = 0;     ///< the panel's elapsed time of the record (or the job) being sent
};

}  // namespace vexil::txhub
