#include "txhub/app/txhub_view.h"

#include "platform/profile.h"
#include "txhub/app/commands.h"
#include "txhub/app/resources.h"
#include "txhub/app/send_job.h"
#include "txhub/app/transmission_run.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_doc.h"

namespace vexil::txhub {

CTxhubView::CTxhubView(CTxhubApp& app) : app_(app) {
    run_.errorCheck = ProfileFile(app_.settingsFile()).getInt("Settings", "ErrorChecking", 0) != 0;
    panel_.setText(kCtlStatus, resourceString(kStrIdle));
}

CTxhubView::~CTxhubView() { killTimer1(); }

void CTxhubView::onSendCommJob() {
    if (app_.flags().sending) return;
    beginRun();
    if (TransmissionRun* run = app_.transmissionRun()) run->sendJobs(*this);
    endRun();
}

void CTxhubView::beginRun() {
    AppFlags& flags = app_.flags();
    run_.logEnabled = ProfileFile(app_.settingsFile()).getInt("Log Options", "Log Enabled", 1) != 0;
    if (flags.waitingForSendWindow) {
        killTimer1();
        flags.waitingForSendWindow = false;
    }
    flags.sending = true;
    run_.current = nullptr;
    app_.loop().dispatchPending();
}

void CTxhubView::endRun() {
    AppFlags& flags = app_.flags();
    flags.sending = false;
    run_.current = nullptr;
    if (!app_.doc().empty()) {
        setTimer1(60'000);
        flags.waitingForSendWindow = true;
        return;
    }
    if (!flags.removedByUser && app_.frame().isMinimized()) {
        app_.postCommand(kCmdAppExit);
        return;
    }
    flags.removedByUser = false;
    if (flags.exitPending) app_.postCommand(kCmdAppExit);
}

SendJob* CTxhubView::pickNextRecord() {
    run_.terminate = false;
    const int hour = app_.loop().clock().localTime().tm_hour;
    run_.current = app_.doc().firstDueRecord(hour);
    return run_.current;
}

void CTxhubView::goIdle() {
    panel_.setText(kCtlStatus, resourceString(kStrIdle));
    panel_.clearJob();
    run_.current = nullptr;
}

void CTxhubView::setTimer1(TickMs ms) {
    // One id for every use: setting it again replaces the running timer.
    killTimer1();
    timer1_ = app_.loop().startTimer(ms, [this] { onTimer1(); });
}

void CTxhubView::killTimer1() {
    if (timer1_ == 0) return;
    app_.loop().stopTimer(timer1_);
    timer1_ = 0;
}

void CTxhubView::onTimer1() {
    if (pause_) {
        pause_ = false;
        setTimer1(1000);
        app_.loop().wake();
        return;
    }
    AppFlags& flags = app_.flags();
    if (flags.waitingForSendWindow) {
        killTimer1();
        if (!flags.sending) app_.postCommand(kCmdSendCommJob);
        return;
    }
    // A tick left over after a removal cleared the retry, or with nothing
    // being sent, does nothing.
    if (!run_.current) return;
    if (progressTick_) progressTick_();
}

bool CTxhubView::pause(TickMs ms) {
    EventLoop& loop = app_.loop();
    pause_ = true;
    setTimer1(ms);
    while (pause_ && !loop.quitting()) loop.waitFor(ms + 1000);
    pause_ = false;
    return !loop.quitting();
}

}  // namespace vexil::txhub
