// LinkSession: the link of one job, from its opening to its closing. It makes
// the job's SignLink by the kind its settings name (makeSignLink,
// linkKindOf), opens it, lends a port of this machine to the main window for
// as long as it is open, dials a modem once per job and hangs it up at the
// job's end, and keeps what went wrong on the link while the job lasts (a
// failed dial, a failed link with its log text, a device that went away).
//
// Ownership: the session owns the open link (and through it the serial port,
// the TCP/IP client or the printer port's redirection) and closes it; it owns
// a copy of the printer settings the links are made with. It borrows the
// queue (the operator's removal stops a long send), the operator's surface
// (the prompt, the lent port), the clock (pauses, the ticker while a modem
// dials) and the observer (status and log texts); they must outlive it. The
// record it points at stays the queue's.
#pragma once

#include <memory>
#include <string>

#include "ports/printer/printer_output.h"
#include "txhub/engine/run_host.h"
#include "txhub/engine/sign_link.h"
#include "txhub/engine/site_link.h"

namespace vexil::txhub {

class LinkSession {
public:
    LinkSession(JobQueue& queue, OperatorSurface& surface, RunClock& clock, LinkObserver& observer,
                ports::PrinterSettings printer);
    ~LinkSession();
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    /// A link is made and open.
    bool connected() const { return link_ && link_->isOpen(); }
    /// Closes what is open and opens the link of `record`'s site; false when
    /// it cannot be opened (the operator has been told).
    bool connect(const SendJob& record);
    /// Gives up the line in the middle of a job (SignLink::releaseLine).
    void releaseLine();
    /// Closes the link (idempotent); the main window gets a lent port back.
    void close();
    /// A link stays open between the files of one job only: the link of
    /// another job than `job` is hung up and closed.
    void leaveOtherJob(int job);

    /// The record being sent, as the checks and the dialer see it; null
    /// between jobs.
    void setJob(const SendJob* record) { site_.job = record; }
    const SendJob* job() const { return site_.job; }

    /// Dials `record`'s modem once per job, with "Dialing %1 . . ." shown and
    /// the ticker running; a failed dial releases the line.
    void dialOncePerJob(const SendJob& record);
    /// At the end of a modem job: "Disconnecting . . .", and the modem hangs
    /// up unless the dial failed or the device went away.
    void hangUpAtJobEnd(const SendJob& record);

    /// The link failed while the job's file went out; `text` is what the log
    /// gives the file. The first failure of a job is kept.
    void fail(std::string text);
    /// fail() with the link's own failure text; the device may be gone.
    void failFromLink();
    /// The serial device went away: no hang-up on it.
    void deviceGone() { deviceGone_ = true; }
    bool failed() const { return failed_; }
    bool dialFailed() const { return dialFailed_; }
    const std::string& failureText() const { return failureText_; }
    /// Open, dialed when it had to be, and not failed.
    bool usable() const { return connected() && !dialFailed_ && !failed_; }
    /// The job ended: what went wrong on its link is forgotten.
    void forgetFailures();

    /// The job's link; valid while connected() (or after a connect).
    SignLink& link() { return *link_; }
    const SignLink& link() const { return *link_; }
    /// The link with the record being sent, as sign_check.h and modem_dial.h
    /// take it.
    SiteLink& site() { return site_; }

private:
    /// The main window is told when the lent port closed.
    void takeBackIfClosed();
    /// The main window closed for good while the port was lent.
    void onLinkReleased();

    JobQueue& queue_;
    OperatorSurface& surface_;
    RunClock& clock_;
    LinkObserver& observer_;
    ports::PrinterSettings printer_;
    std::unique_ptr<SignLink> link_;  ///< the job's link, made when it is opened
    SiteLink site_;                   ///< link_ as the checks and the dialer see it
    bool dialed_ = false;
    bool dialFailed_ = false;
    bool failed_ = false;
    bool deviceGone_ = false;  ///< the serial device failed: no hang-up on it
    bool lent_ = false;        ///< the main window shows the open port as in use
    std::string failureText_;  ///< the log text of a failed link
};

}  // namespace vexil::txhub
