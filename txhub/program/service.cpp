/*
 * Tells the service manager through sd_notify how the program stands, and answers the copy-data
 * questions of later starts. ready() sends the first status line and starts the timer that calls
 * refreshStatus(), which compares each new text with status_ and sends it only when it differs.
 * answer() takes the stop request itself and leaves the other questions to answerAsCopy(). stop()
 * sets stopping_, which silences the status timer and makes later calls return at once.
 */
#include "txhub/program/service.h"

#include <cstdlib>
#include <iostream>

#include <systemd/sd-daemon.h>

#include "platform/message_port.h"
#include "txhub/app/job_list.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_view.h"
#include "txhub/engine/parallel_run.h"
#include "txhub/jobs/active_job_panel.h"
#include "txhub/jobs/commands.h"
#include "txhub/program/running_copy.h"

namespace vexil::txhub {

namespace {

void notify(const std::string& state) { ::sd_notify(0, state.c_str()); }

std::string jobsText(std::size_t n) { return std::to_string(n) + (n == 1 ? " job" : " jobs"); }

}  // namespace

// A NOTIFY_SOCKET that is set but empty counts as not set.
bool underServiceManager(const Options& options) {
    const char* socket = std::getenv("NOTIFY_SOCKET");
    return options.headless || (socket && *socket);
}

// With job "12", file "A.TXT", status "Sending" and one job in the list this gives "Job 12, A.TXT:
// Sending (1 job queued)". The wait for the send window is reported only when no job is active and
// the list is not empty.
std::string serviceStatus(CTxhubApp& app) {
    const ActiveJobPanel& panel = app.view().panel();
    const std::size_t queued = app.view().jobList().size();
    const std::string& job = panel.text(kCtlJobNumber);
    if (!job.empty()) {
        std::string text = "Job " + job;
        if (!panel.text(kCtlFileName).empty()) text += ", " + panel.text(kCtlFileName);
        text += ": " + panel.text(kCtlStatus);
        return text + " (" + jobsText(queued) + " queued)";
    }
    if (queued == 0) return "Idle, no job queued";
    if (app.flags().waitingForSendWindow()) return jobsText(queued) + " waiting for the send window";
    return jobsText(queued) + " queued";
}

std::optional<std::int64_t> answerAsCopy(const PortMessage& message, bool windowless, std::uint16_t consolePort) {
    if (message.kind != MessageKind::CopyData) return std::nullopt;
    switch (message.wParam) {
    case kModeQueryWParam: return windowless ? kCopyWithoutWindow : kCopyWithWindow;
    case kConsoleQueryWParam: return consolePort;
    // An explicit 0 refuses the request, since askRunningCopyToStop() accepts only 1; nullopt
    // would mean that the message is not one of these questions.
    case kStopRequestWParam: return 0;
    default: return std::nullopt;
    }
}

ServiceManagerLink::ServiceManagerLink(CTxhubApp& app, ParallelRun& run, bool windowless)
    : app_(app), run_(run), windowless_(windowless) {}

ServiceManagerLink::~ServiceManagerLink() {
    // The status callback holds `this`, so its timer must not outlive the link. Id 0 means that
    // the timer was never started.
    if (statusTimer_) app_.loop().stopTimer(statusTimer_);
    if (stopTimer_) app_.loop().stopTimer(stopTimer_);
}

void ServiceManagerLink::ready() {
    status_ = serviceStatus(app_);
    notify("READY=1\nSTATUS=" + status_);
    statusTimer_ = app_.loop().startTimer(kServiceStatusMs, [this] { refreshStatus(); });
}

void ServiceManagerLink::refreshStatus() {
    if (stopping_) return;
    std::string now = serviceStatus(app_);
    if (now == status_) return;
    status_ = std::move(now);
    notify("STATUS=" + status_);
}

std::optional<std::int64_t> ServiceManagerLink::answer(const PortMessage& message) {
    if (message.kind != MessageKind::CopyData || message.wParam != kStopRequestWParam)
        return answerAsCopy(message, windowless_, consolePort_);
    // A second request during a stop also gets 1, and its posted stop() then returns early.
    app_.loop().post([this] { stop(); });
    return 1;
}

void ServiceManagerLink::stop() {
    if (stopping_) return;
    stopping_ = true;
    // Read before the run is told to stop, so the text describes the state at the time of the
    // request.
    const bool sending = app_.flags().sending();
    notify(std::string("STOPPING=1\nSTATUS=") +
           (sending ? "Stopping after the current block" : "Stopping; the queue stays for the next start"));
    std::cerr << "txhub: stopping; " << jobsText(app_.view().jobList().size())
              << " stay in the queue's journal for the next start.\n";
    EventLoop& loop = app_.loop();
    // Either this callback or the timer below ends the loop, whichever comes first. Both hold the
    // loop and not the link.
    run_.stopAfterBlock([&loop] { loop.quit(0); });
    stopTimer_ = loop.startTimer(kServiceStopLimitMs, [&loop] { loop.quit(0); });
}

}  // namespace vexil::txhub
