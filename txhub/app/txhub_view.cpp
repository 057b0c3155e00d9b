#include "txhub/app/txhub_view.h"

#include "platform/profile.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_doc.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"
#include "txhub/jobs/settings_keys.h"

namespace vexil::txhub {

namespace {

constexpr TickMs kRetryMs = 60'000;

}  // namespace

CTxhubView::CTxhubView(CTxhubApp& app) : app_(app) {
    errorCheck_ = ProfileFile(app_.settingsFile())
                      .getInt(settings::kSettings, settings::kErrorChecking, settings::kErrorCheckingDefault) != 0;
    panel_.setText(kCtlStatus, resourceString(kStrIdle));
}

CTxhubView::~CTxhubView() {
    stopProgressTicker();
    stopRetryTimer();
}

void CTxhubView::onSendCommJob() {
    if (app_.flags().sending()) return;
    beginRun();
    if (TransmissionRun* run = app_.transmissionRun()) run->sendJobs();
    endRun();
}

void CTxhubView::beginRun() {
    AppFlags& flags = app_.flags();
    logEnabled_ = ProfileFile(app_.settingsFile())
                      .getInt(settings::kLogOptions, settings::kLogEnabled, settings::kLogEnabledDefault) != 0;
    if (flags.waitingForSendWindow()) disarmRetry();
    flags.runStarts();
    current_ = nullptr;
    app_.loop().dispatchPending();
}

void CTxhubView::endRun() {
    AppFlags& flags = app_.flags();
    flags.runEnds();
    current_ = nullptr;
    if (!app_.doc().empty()) {
        armRetry();
        return;
    }
    if (!flags.removedByUser() && app_.frame().isMinimized()) {
        app_.postCommand(kCmdAppExit);
        return;
    }
    flags.removalSeen();
    if (flags.exitPending()) app_.postCommand(kCmdAppExit);
}

void CTxhubView::requestTerminate() {
    terminate_ = true;
    panel_.setText(kCtlStatus, resourceString(kStrTerminating));
    // A link that waits for room in the middle of a send looks at the
    // run's stop check when the loop wakes.
    app_.loop().wake();
}

void CTxhubView::requestTerminate(int jobNumber) {
    if (active_) {
        active_->terminate(jobNumber);
        return;
    }
    requestTerminate();
}

bool CTxhubView::isActiveJob(int jobNumber) const {
    if (active_) return active_->panelOf(jobNumber) != nullptr;
    return current_ && current_->jobNumber == jobNumber;
}

std::vector<const SendJob*> CTxhubView::activeRecords() const {
    if (active_) return active_->activeRecords();
    if (current_) return {current_};
    return {};
}

const ActiveJobPanel* CTxhubView::panelOf(int jobNumber) const {
    if (active_) return active_->panelOf(jobNumber);
    return current_ && current_->jobNumber == jobNumber ? &panel_ : nullptr;
}

SendJob* CTxhubView::firstDueRecordWhere(const std::function<bool(const SendJob&)>& accept) {
    return app_.doc().firstDueRecord(app_.loop().clock().localTime().tm_hour, accept);
}

void CTxhubView::activeRunsChanged() {
    std::vector<int> jobs;
    const std::vector<const SendJob*> records = activeRecords();
    for (const SendJob* r : records) jobs.push_back(r->jobNumber);
    // The link of the first selected job being sent, else the oldest link's.
    const ActiveJobPanel* shown = nullptr;
    for (std::size_t row : jobList_.selectedRows())
        if ((shown = active_ ? active_->panelOf(JobList::jobNumberOf(jobList_.row(row))) : nullptr)) break;
    if (!shown && active_ && !records.empty()) shown = active_->panelOf(records.front()->jobNumber);
    if (shown) {
        for (int id = ActiveJobPanel::kFirstControl; id <= ActiveJobPanel::kLastControl; ++id)
            panel_.setText(id, shown->text(id));
    } else if (active_) {
        panel_.setText(kCtlStatus, resourceString(kStrIdle));
        panel_.clearJob();
    }
    jobList_.setActiveJobs(std::move(jobs));
}

void CTxhubView::armRetry() {
    stopRetryTimer();
    retryTimer_ = app_.loop().startTimer(kRetryMs, [this] { onRetryTimer(); });
    app_.flags().retryArmed();
}

void CTxhubView::disarmRetry() {
    stopRetryTimer();
    app_.flags().retryDisarmed();
}

void CTxhubView::stopRetryTimer() {
    if (retryTimer_ == 0) return;
    app_.loop().stopTimer(retryTimer_);
    retryTimer_ = 0;
}

void CTxhubView::onRetryTimer() {
    // A tick left over after a removal cleared the retry does nothing.
    if (!app_.flags().waitingForSendWindow()) return;
    stopRetryTimer();
    if (!app_.flags().sending()) app_.postCommand(kCmdSendCommJob);
}

void CTxhubView::onProgressTimer() {
    // With nothing being sent a tick does nothing.
    if (!current_) return;
    if (progressTick_) progressTick_();
}

EventLoop& CTxhubView::loop() { return app_.loop(); }

OperatorPrompt& CTxhubView::prompt() { return app_.prompt(); }

const std::filesystem::path& CTxhubView::home() const { return app_.home(); }

const std::filesystem::path& CTxhubView::settingsFile() const { return app_.settingsFile(); }

SendJob* CTxhubView::nextDueRecord() {
    terminate_ = false;
    const int hour = app_.loop().clock().localTime().tm_hour;
    current_ = app_.doc().firstDueRecord(hour);
    return current_;
}

const SendJob* CTxhubView::recordAfter(const SendJob& record) const { return app_.doc().recordAfter(&record); }

bool CTxhubView::jobBegun(int jobNumber) const { return app_.doc().jobBegun(jobNumber); }

void CTxhubView::endOfJob(int jobNumber, bool terminated) {
    jobList_.deleteRowOfJob(jobNumber);
    if (current_ && current_->jobNumber == jobNumber) current_ = nullptr;
    app_.doc().removeJobRecords(jobNumber, terminated);
}

void CTxhubView::goIdle() {
    panel_.setText(kCtlStatus, resourceString(kStrIdle));
    panel_.clearJob();
    current_ = nullptr;
}

void CTxhubView::lendLink(std::string_view name, std::function<void()> release) {
    app_.frame().lendLink(name, std::move(release));
}

void CTxhubView::takeBackLink() { app_.frame().takeBackLink(); }

void CTxhubView::showFailure(std::string_view text) { app_.frame().showFailure(text); }

void CTxhubView::jobDelivered() { app_.frame().jobDelivered(); }

void CTxhubView::fileFailed(const SendJob& record, std::string_view status) {
    app_.frame().fileFailed(record.jobNumberText, record.fileName, status);
}

void CTxhubView::startProgressTicker() {
    // Starting it again begins a new second.
    stopProgressTicker();
    progressTimer_ = app_.loop().startTimer(kProgressTickMs, [this] { onProgressTimer(); });
}

void CTxhubView::stopProgressTicker() {
    if (progressTimer_ == 0) return;
    app_.loop().stopTimer(progressTimer_);
    progressTimer_ = 0;
}

bool CTxhubView::pause(TickMs ms) {
    EventLoop& loop = app_.loop();
    // The progress ticker rests while the run pauses, and starts afresh after.
    stopProgressTicker();
    pausing_ = true;
    const TickMs deadline = loop.clock().ticks() + ms;
    while (loop.clock().ticks() < deadline && !loop.quitting()) loop.waitUntil(deadline);
    pausing_ = false;
    startProgressTicker();
    return !loop.quitting();
}

void CTxhubView::setWritingLog(bool on) { app_.flags().setWritingLog(on); }

}  // namespace vexil::txhub
