#include "txhub/engine/link_session.h"

#include "txhub/engine/modem_dial.h"
#include "txhub/jobs/link_kind.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

LinkSession::LinkSession(JobQueue& queue, OperatorSurface& surface, RunClock& clock, LinkObserver& observer,
                         ports::PrinterSettings printer)
    : queue_(queue), surface_(surface), clock_(clock), observer_(observer), printer_(std::move(printer)) {
    site_.loop = &clock_.loop();
    site_.observer = &observer_;
    site_.pause = [this](TickMs ms) { return clock_.pause(ms); };
}

LinkSession::~LinkSession() { close(); }

bool LinkSession::connect(const SendJob& record) {
    close();
    link_ = makeSignLink(linkKindOf(record),
                         LinkContext{clock_.loop(), surface_.prompt(), printer_, clock_.sharesThread()});
    link_->setStopCheck([this] { return queue_.terminateRequested(); });
    site_.link = link_.get();
    if (!link_->open(record)) return false;
    dialed_ = false;
    deviceGone_ = false;
    // The main window borrows a port of this machine while it is open.
    if (const std::string name = linkPortName(record); !name.empty()) {
        lent_ = true;
        surface_.lendLink(name, [this] { onLinkReleased(); });
    }
    return true;
}

void LinkSession::releaseLine() {
    if (!link_) return;
    link_->releaseLine();
    dialed_ = false;
    takeBackIfClosed();
}

void LinkSession::close() {
    if (!link_) return;
    link_->close();
    dialed_ = false;
    takeBackIfClosed();
}

void LinkSession::leaveOtherJob(int job) {
    // When the record due now is another job's (the open job's send window
    // closed between its files), the open link is not this job's site.
    // Checked before anything can let the loop run, while the open job's
    // record is still there.
    if (connected() && site_.job && site_.job->jobNumber != job) {
        if (dialed_) link_->hangUp();
        close();
    }
}

void LinkSession::dialOncePerJob(const SendJob& record) {
    if (record.modem == 0 || !connected() || dialed_) return;
    // The elapsed time runs while the modem dials.
    clock_.startProgressTicker();
    observer_.status(formatResource(resourceString(kStrDialing), record.address));
    if (dialModem(site_).connected) {
        dialed_ = true;
    } else {
        releaseLine();
        dialFailed_ = true;
    }
}

void LinkSession::hangUpAtJobEnd(const SendJob& record) {
    if (record.modem == 0) return;
    observer_.status(resourceString(kStrDisconnecting));
    if (!dialFailed_ && !deviceGone_ && connected()) link_->hangUp();
    dialed_ = false;
    dialFailed_ = false;
}

void LinkSession::fail(std::string text) {
    if (failed_) return;
    failed_ = true;
    failureText_ = std::move(text);
}

void LinkSession::failFromLink() {
    deviceGone_ = link_->lineGone();
    fail(link_->failureText());
}

void LinkSession::failLeadIn(std::string text) {
    if (failed_) return;
    fail(std::move(text));
    leadInFailed_ = link_ && link_->traits().connectsPerFile;
}

void LinkSession::nextFileAfterFailure() {
    if (link_) link_->clearFailure();
    failed_ = false;
    leadInFailed_ = false;
    failureText_.clear();
}

void LinkSession::forgetFailures() {
    failed_ = false;
    leadInFailed_ = false;
    deviceGone_ = false;
    failureText_.clear();
}

void LinkSession::takeBackIfClosed() {
    if (!lent_ || connected()) return;
    lent_ = false;
    surface_.takeBackLink();
}

void LinkSession::onLinkReleased() {
    // The window has dropped its side already. The job in progress sees a
    // closed link at its next step, ends, and keeps its files for
    // resubmission.
    lent_ = false;
    if (link_) link_->close();
}

}  // namespace vexil::txhub
