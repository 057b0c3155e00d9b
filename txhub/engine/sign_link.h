// SignLink: the table of link operations of the transmission engine, one
// implementation per kind of site link (serial_link.h with the modem's
// carrier watch and dialing, tcp_link.h, printer_link.h); which one a job
// gets is linkKindOf's answer (txhub/jobs/link_kind.h). The run, the sign
// checks and the dialer (dialModem and hangUpModem on a SiteLink) work through
// this table only and never ask which link they hold; what differs between
// links stands in their implementations and in the few properties of
// LinkTraits. The serial link answers dial and hangUp by running the modem's
// dialog on its own port (modem_dial.h's functions on a SerialPort).
//
// Ownership: the run's link session (link_session.h) owns the link (one per
// job, made by makeSignLink) and closes it at the job's end. A link borrows the loop, the operator's prompt
// and the printer settings it is made with; they must outlive it.
//
// Errors: every operation that can fail returns false and keeps the failure
// in lastFailure() (ports/common/link_error.h: the system's code beside the
// link's own result code). failureText() is the status text that the log
// gives a file whose link failed.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/event_loop.h"
#include "ports/common/link_error.h"
#include "txhub/jobs/link_kind.h"

namespace vexil::ports {
struct PrinterSettings;
}  // namespace vexil::ports

namespace vexil::txhub {

class OperatorPrompt;
class LinkObserver;
struct SendJob;

/// The outcome of dialing a site's number (modem_dial.h).
struct DialOutcome {
    bool connected = false;
    int textId = 4012;  ///< 4007-4012; "Unknown error" until a reply says otherwise
    std::string reply;  ///< the modem's reply line as read (may be empty)
};

/// What sets one kind of link apart where the run's steps differ.
struct LinkTraits {
    /// Packets of the checks and the clock go behind the 20-byte preamble of
    /// zero bytes, and so does each file (a serial line).
    bool preamble = false;
    /// A failed send or receive is kept until the next error check, which
    /// reports it in place of the sign's answer ("Socket Error: %d").
    bool keepsFailureForCheck = false;
    /// A pager site's clock packet is followed by the pager trailer.
    bool pagerClockTrailer = true;
    /// A line given up in the middle of a job (a job file that cannot be
    /// opened, a dial that failed) closes; a printer port keeps its
    /// redirection until the job ends.
    bool releasesMidJob = true;
    /// The elapsed time of the panel runs on across the files of a job for as
    /// long as the link stays open (a serial line); otherwise it starts again
    /// at every file.
    bool elapsedSpansJob = false;
    /// Each file's lead-in connects anew (a socket to the site's port): a
    /// file whose connection fails is logged with its error and the job goes
    /// on with its next file, which tries again.
    bool connectsPerFile = false;
    /// The most bytes of a file that the run reads and hands over at a time:
    /// a serial line's 4096-byte block; a socket takes a file in as few
    /// sends as it can (kSocketFileBlock).
    std::size_t fileBlock = 4096;
};

/// A TCP/IP link's file block: one slice (kSendSliceSize) read at a time, so the
/// buffer that the zero bytes are looked for in stays in the processor's cache.
inline constexpr std::size_t kSocketFileBlock = std::size_t{256} * 1024;

/// The base implementations answer as a link without that part does (no
/// lead-in, no preamble, no queue, no answer, no modem); each link overrides
/// what it has.
class SignLink {
public:
    virtual ~SignLink() = default;

    virtual const LinkTraits& traits() const = 0;

    /// Opens the link for `job`. False when it cannot be opened; the operator
    /// has been told (the busy-port question, "Unable to open port %1.", the
    /// socket's creation error, a network error of the printer mapping).
    virtual bool open(const SendJob& job) = 0;
    virtual bool isOpen() const = 0;
    /// Closes what is open (idempotent); a printer port gets its earlier
    /// redirection back.
    virtual void close() = 0;
    /// Gives up the line in the middle of a job: close() unless the traits
    /// keep it open until the job ends.
    void releaseLine() {
        if (traits().releasesMidJob) close();
    }

    /// The lead-in of each file before anything else goes: a TCP link takes
    /// the job's port and connects. True when there is none.
    virtual bool beginFile(const SendJob& job);
    /// Sends a block of a file, NUL bytes included.
    virtual bool sendBlock(std::string_view bytes) = 0;
    /// sendBlock() of `bytes`, which were read from offset `at` of the open
    /// file `fd`: a link that can hand the file's own pages to the kernel
    /// sends the same bytes from there; the others send `bytes`.
    virtual bool sendFileBlock(std::string_view bytes, int fd, long at);
    /// Sends a packet text up to its first NUL and lets what was sent leave
    /// (drain). False when the send failed or nothing could take it.
    virtual bool sendText(std::string_view text) = 0;
    /// The 20 zero bytes ahead of a packet, on links whose traits want them;
    /// nothing on the others. False when the write failed.
    virtual bool sendPreamble();
    /// Lets the event loop run until what was sent has left the link (the
    /// serial transmit queue); true at once on links without a queue. False
    /// when the wait gave up (the loop is quitting, or the device went away).
    virtual bool drain();
    /// Bytes handed to the link that have not left yet (0 when unknown).
    virtual long queuedOutput();
    /// Drops what the far end sent and nobody asked for.
    virtual void dropInput();
    /// The sign's answer to a read-status packet (at most 80 characters);
    /// "" when none came, or the link carries no answer back.
    virtual std::string readAnswer();
    /// The descriptor that waits for incoming bytes sleep on; -1 when none.
    virtual int waitDescriptor() const;

    /// A modem's "NO CARRIER" in what it said while data went out, after
    /// listening up to `listenMs` for it; false on links without a modem.
    virtual bool carrierLost(TickMs listenMs);
    /// Dials the job's number through the modem on the line and logs the
    /// "Status:" line through `observer` (modem_dial.h). Without a modem
    /// line: not connected, "Unknown error" logged, nothing sent.
    virtual DialOutcome dial(const SendJob& job, LinkObserver* observer);
    /// Hangs the modem up ("+++", "ATH0") and returns the result of "ATH0"
    /// (0 or a negative serial code); 0 without a modem line.
    virtual int hangUp();
    /// The device behind the line went away in the last failure: no hang-up
    /// is tried on it.
    virtual bool lineGone() const;

    /// The status text that the log gives a file whose link failed now.
    virtual std::string failureText() const = 0;

    /// The last failure (kind None when there is none).
    const ports::LinkError& lastFailure() const { return failure_; }
    /// Forgets the last failure (the check reported it, or a job ends).
    void clearFailure() { failure_ = {}; }
    /// Keeps `error` as the last failure; returns false, so that a failing
    /// operation can end with `return keepFailure(...)`.
    bool keepFailure(ports::LinkError error) {
        failure_ = std::move(error);
        return false;
    }

    /// Asked by a link inside a long send when the loop wakes while it waits
    /// for room: true (the operator removed the job) ends the send there, the
    /// rest unsent.
    void setStopCheck(std::function<bool()> stop) { stop_ = std::move(stop); }

protected:
    bool stopRequested() const { return stop_ && stop_(); }
    std::function<bool()> stop_;

private:
    ports::LinkError failure_;
};

/// What a link is made with. All references must outlive the link.
struct LinkContext {
    EventLoop& loop;
    OperatorPrompt& prompt;
    const ports::PrinterSettings& printer;  ///< where printer-port blocks go
    bool sharedThread = false;              ///< RunClock::sharesThread of the run
};

/// A closed link of `kind`.
std::unique_ptr<SignLink> makeSignLink(LinkKind kind, const LinkContext& context);

/// The cause line that follows a failure text in the log when the record
/// names a cause the operator can act on ("\r\n\t\tCause: EIO (Input/output
/// error)"); "" when it names none.
std::string causeLine(const ports::LinkError& error);

}  // namespace vexil::txhub
