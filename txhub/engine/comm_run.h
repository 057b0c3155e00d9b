// CommRun: the transmission run of the Communications Manager, what command
// 2000 does between the start and the end of a run (the host, run_host.h,
// calls sendJobs). Cycle by cycle it takes the next due record of the queue,
// converts the job's configuration, opens the site's link (serial port,
// modem, TCP/IP client or printer port) when none is open, dials a modem
// once per job, sends the file in blocks, checks the sign, deletes the file
// when it went through, and at the end of a job sets the sign's clock, sends
// "receipt.bp", removes the emptied job folder (or records the job for
// resubmission), hangs up, closes the link and logs the job.
//
// Ownership: the run owns the open serial port (the serial library's object,
// closed by the run), the TCP client, the printer output and the transfer
// buffer for the length of a job. The queue's records stay the document's;
// the run holds a pointer to the current one only, and the operator's removal
// of the active job reaches the run as the host's terminate request.
//
// Waits: every wait lets the event loop run (removal and new submissions are
// handled at once) and sleeps on the device or on the loop until its
// deadline; each serial port the run opens waits on the application's loop (given
// when it opens it). The host's progress ticker calls the run's one-second
// tick; the host's pauses serve the pauses of 300, 500 and 1000 ms; a pager's
// packet delay waits on its own deadline.
//
// Nothing is lost: a link that fails in the middle of a file (a device that
// goes away, a TCP peer that resets, a modem that drops its carrier, a print
// queue that refuses the block) ends the job; the file and those not sent yet
// stay in the job folder and the job is recorded in resubmit.ini. The same
// holds for a job whose link cannot be opened at all.
#pragma once

#include "ports/printer/printer_output.h"
#include "txhub/app/resources.h"
#include "txhub/engine/resubmit.h"
#include "txhub/engine/run_host.h"
#include "txhub/engine/sign_check.h"
#include "txhub/engine/sign_link.h"
#include "txhub/engine/site_link.h"
#include "txhub/engine/txlog.h"

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::txhub {

struct SendJob;
class JobFile;

/// Blocks of a file on a serial line and a printer port, and the transfer
/// buffer (a block and the zero byte put after it); a TCP/IP link reads
/// larger blocks (LinkTraits::fileBlock).
inline constexpr std::size_t kBlockSize = 4096;
inline constexpr std::size_t kTransferBufferSize = kBlockSize + 1;
/// The most bytes handed to a link in one call: a larger block goes in
/// slices of this size, and the event loop is served between them when due
/// (below), so a peer or a removal served by this loop is seen in the middle
/// of a block even when the kernel takes the whole block at once. A link
/// whose socket fills up serves the loop while it waits, and its stop check
/// ends a send at once when the operator removes the job.
inline constexpr std::size_t kSendSliceSize = 256 * 1024;
/// While a file goes out, the event loop is served when this much time has
/// passed since it last was, or this many bytes went since (the waits of a
/// link serve it too), not after every block: a removal of the job, or a
/// peer served by the same loop, is still seen in the middle of a file.
inline constexpr TickMs kServeLoopMs = 5;
inline constexpr std::size_t kServeLoopBytes = 128 * 1024;
/// Pauses of the end of a job, in ms.
inline constexpr TickMs kClockPauseMs = 500;
inline constexpr TickMs kReceiptPauseMs = 1000;
/// How often a pager's packet delay looks for the operator's removal of the job.
inline constexpr TickMs kTerminateCheckMs = 1500;
/// How long a modem job listens for the modem's "NO CARRIER" after a file.
inline constexpr TickMs kCarrierListenMs = 100;

inline constexpr std::string_view kReceiptFileName = "receipt.bp";
inline constexpr std::string_view kJobTerminatedText = "Job Terminated By User";
inline constexpr std::string_view kCannotDeleteText = "Cannot Delete ";
inline constexpr std::string_view kFileReplacedText = "was replaced while it was sent; the new file is kept";

struct CommRunSettings {
    /// Where printer-port blocks go (netuse.ini, the CUPS server).
    ports::PrinterSettings printer;
    /// Starts "errorbox" for a failed job; empty: the real program.
    FailureRecorder::Starter errorBox;
};

class CommRun final : public TransmissionRun, private LinkObserver {
public:
    /// `host` must outlive the run; the run installs itself as the host's
    /// progress tick.
    explicit CommRun(RunHost& host, CommRunSettings settings = {});
    ~CommRun() override;
    CommRun(const CommRun&) = delete;
    CommRun& operator=(const CommRun&) = delete;

    void sendJobs(RunHost& host) override;

private:
    // LinkObserver: status texts to the panel, log lines to today's log.
    void status(std::string_view text) override;
    void logLine(std::string_view text) override;

    // One cycle for `record` (comm_run.cpp).
    void cycle(SendJob& record);
    // The steps of a cycle, in order.
    void leaveOtherJobsLink(int job);
    void logJobStart(const SendJob& record);
    void showFileOnPanel(SendJob& record);
    void fileCannotBeOpened(const SendJob& record, const std::filesystem::path& folder,
                            const std::filesystem::path& path);
    void dialOncePerJob(const SendJob& record);
    void sendAndCheck(SendJob& record, JobFile& file, const std::filesystem::path& path);
    void captureHeader(std::istream& file, int jobNumber);
    bool moreOfJobAfter(const SendJob& record) const;
    void onProgressTick();
    void log(std::string_view text);
    void logJobEnd();

    // The link (run_connect.cpp).
    bool connected() const;
    bool connect(const SendJob& record);
    void releaseLine();
    void closeLink();
    /// The main window is told when the lent port closed.
    void takeBackIfClosed();
    /// The main window closed for good while the port was lent.
    void onLinkReleased();
    void dropJob(const SendJob& record, const std::filesystem::path& folder);

    // Sending a file (run_send.cpp).
    void sendFile(std::istream& file, long& counter);
    void sendBlocks(std::istream& file, long& counter);
    bool sendBlock(const char* bytes, std::size_t length);
    /// sendBlock() of `length` bytes in slices of kSendSliceSize, `counter`
    /// raised by each one sent, the loop served when due; false when a slice
    /// failed or the operator removed the job (the rest then stays).
    bool sendSlices(const char* bytes, std::size_t length, long& counter);
    /// Serves the event loop when kServeLoopMs have passed or kServeLoopBytes
    /// were sent since the last time.
    void serveLoopWhenDue(std::size_t sent);
    void sendPagerText(const std::string& text);
    void waitPacketDelay(int seconds);
    void blockFailed();
    void linkFailed(std::string text);

    // The end of a job (run_end.cpp).
    void endJob(SendJob& record, const std::filesystem::path& folder);
    void sendReceipt(const std::filesystem::path& folder);
    void recordFailure(const SendJob& job);
    bool twentyFourHourClock() const;

    RunHost& host_;
    EventLoop& loop_;
    TxLog log_;
    ports::PrinterSettings printer_;
    FailureRecorder failures_;
    SignCheck check_;
    std::unique_ptr<SignLink> signLink_;  ///< the job's link, made when it is opened
    SiteLink link_;                       ///< signLink_ as the checks and the dialer see it
    std::vector<char> buffer_;            ///< the transfer buffer of the file in progress
    TickMs loopServedAt_ = 0;             ///< when sending last served the event loop
    std::size_t sentSinceServed_ = 0;     ///< bytes sent since then

    // State of the run and of its current job.
    bool columnsWritten_ = false;  ///< "FILE SIZE STATUS" went to the log in this run
    int lastJobSent_ = -1;         ///< the job whose "Site:" lines were logged last
    bool sendingFile_ = false;     ///< the progress tick counts queued output only then
    bool dialed_ = false;
    bool dialFailed_ = false;
    bool linkFailed_ = false;
    bool deviceGone_ = false;   ///< the serial device failed: no hang-up on it
    bool lent_ = false;         ///< the main window shows the open port as in use
    std::string failureText_;   ///< the log text of a failed link
    bool fileMissing_ = false;  ///< a file of the current job could not be opened
    int headerJob_ = -1;        ///< the job whose first file gave packetHeader_
    std::string packetHeader_;
    int startedJob_ = -1;  ///< the job whose start jobStart_ is
    std::time_t jobStart_ = 0;
    long elapsedSeconds_ = 0;
};

}  // namespace vexil::txhub
