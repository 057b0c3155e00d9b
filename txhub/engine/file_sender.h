// FileSender: one file of a job over the job's link session. Before the
// file: the progress ticker, the link's own lead-in (a TCP/IP link connects to
// the site's port), the sign's errors cleared when the job checks them,
// "Sending . . .". Then the file in blocks: a pager's packets with its header,
// trailer and packet delay, or the preamble and the link's file blocks
// (LinkTraits::fileBlock), each handed over in slices and let out (drain),
// with a modem's carrier watched after each. A failure of the link is kept in
// the session (LinkSession::fail) and ends the file there.
//
// Ownership: the sender owns the transfer buffer (a block and the zero byte
// after it) while a record is being sent; it borrows the session, the sign
// checks, the queue, the clock and the observer it is made with.
//
// Waits: the link's waits serve the loop; between slices the sender serves
// it itself when 5 ms or 128 KiB have passed since it last did, so a removal
// of the job or a peer on the same loop is seen in the middle of a file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "txhub/engine/run_host.h"

namespace vexil::txhub {

class JobFile;
class LinkObserver;
class LinkSession;
class SignCheck;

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
/// How often a pager's packet delay looks for the operator's removal of the job.
inline constexpr TickMs kTerminateCheckMs = 1500;

class FileSender {
public:
    FileSender(LinkSession& session, SignCheck& check, JobQueue& queue, RunClock& clock, LinkObserver& observer);

    /// A record is about to be sent: the transfer buffer is made.
    void prepare();
    /// The record's cycle is over: the transfer buffer goes.
    void release();

    /// Sends `file` to the session's job over its open link, `counter`
    /// raised by the bytes handed over; returns when the file went, the link
    /// failed (the session keeps why) or the operator removed the job.
    void send(JobFile& file, long& counter);
    /// A file is going out now (the progress tick counts the link's queued
    /// output only then).
    bool sending() const { return sending_; }

    /// The program is stopping: a file being sent stops after its current
    /// block, as for the operator's removal, and none is sent after it.
    void stopAfterBlock() { stopping_ = true; }
    bool stopping() const { return stopping_; }

private:
    void sendBlocks(JobFile& file, long& counter);
    /// Sends `length` bytes read from offset `at` of the file `fd`.
    bool sendBlock(const char* bytes, std::size_t length, int fd, long at);
    /// sendBlock() of `length` bytes in slices of kSendSliceSize, `counter`
    /// raised by each one sent, the loop served when due; false when a slice
    /// failed or the operator removed the job (the rest then stays).
    bool sendSlices(const char* bytes, std::size_t length, int fd, long at, long& counter);
    /// Serves the event loop when kServeLoopMs have passed or kServeLoopBytes
    /// were sent since the last time.
    void serveLoopWhenDue(std::size_t sent);
    void sendPagerText(const std::string& text);
    void waitPacketDelay(int seconds);
    /// The file stops after the block in progress: the operator removed the
    /// job, or the program is stopping.
    bool stopsAfterBlock() const;

    LinkSession& session_;
    SignCheck& check_;
    JobQueue& queue_;
    RunClock& clock_;
    EventLoop& loop_;
    LinkObserver& observer_;
    std::vector<char> buffer_;         ///< the transfer buffer of the file in progress
    TickMs loopServedAt_ = 0;          ///< when sending last served the event loop
    std::size_t sentSinceServed_ = 0;  ///< bytes sent since then
    bool sending_ = false;
    bool stopping_ = false;
};

}  // namespace vexil::txhub
