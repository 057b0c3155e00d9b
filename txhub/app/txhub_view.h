// CTxhubView: the view's side of the queue, and the host of the transmission
// run (RunHost: its queue, the operator's surface and its clock). It owns the job list and the active-job panel models,
// the run state that the transmission run and the removal share, and two timers: the one-second progress ticker of a
// run and the 60-second send-window retry. Command 2000 starts a run here.
// With links sent side by side (SharedQueue) the view hands each link the
// queue's records it may take, marks every job being sent in the job list and
// shows the panel of the selected one (else of the oldest link).
#pragma once

#include <functional>
#include <vector>

#include "platform/event_loop.h"
#include "txhub/app/job_list.h"
#include "txhub/engine/run_host.h"
#include "txhub/jobs/active_job_panel.h"

namespace vexil::txhub {

class CTxhubApp;
struct SendJob;

class CTxhubView final : public RunHost, public SharedQueue {
public:
    /// Reads "Settings"/"ErrorChecking" (default 0) from the program settings.
    explicit CTxhubView(CTxhubApp& app);
    ~CTxhubView() override;
    CTxhubView(const CTxhubView&) = delete;
    CTxhubView& operator=(const CTxhubView&) = delete;

    CTxhubApp& app() { return app_; }
    JobList& jobList() { return jobList_; }

    /// Command 2000. Does nothing while a run is active (a command posted
    /// before the run began); else starts the run, lets the transmission
    /// run's sendJobs work (when there is none, nothing is sent) and ends it.
    void onSendCommJob();

    /// The start of a run: reads "Log Enabled"; disarms the retry; sets
    /// "sending"; clears the current record; dispatches what is pending.
    void beginRun();
    /// The end of a run: clears "sending"; with records left arms the
    /// 60-second retry, else applies the exit rules (minimised, "removed by
    /// user", "exit pending").
    void endRun();

    /// The operator removed the active job: the run is asked to end it and
    /// the status says "Terminating . . .".
    void requestTerminate();
    /// The operator removed job `jobNumber`, which is being sent: with links
    /// side by side the one sending it ends it, else requestTerminate().
    void requestTerminate(int jobNumber);
    /// Job `jobNumber` is being sent (by any link).
    bool isActiveJob(int jobNumber) const;
    /// Links side by side are in progress (Parallel Links above 1).
    bool sideBySide() const { return active_ != nullptr; }
    /// The records being sent, the oldest link's first (the current record
    /// alone with one link).
    std::vector<const SendJob*> activeRecords() const;
    /// The panel of the link sending `jobNumber`; null when none does (with
    /// one link: the panel, while `jobNumber` is the current record's).
    const ActiveJobPanel* panelOf(int jobNumber) const;

    /// The send-window retry: every 60 s, command 2000 is posted (unless a
    /// run is active). Arming sets "waiting for the send window"; disarming
    /// clears it and stops the timer.
    void armRetry();
    void disarmRetry();
    bool retryArmed() const { return retryTimer_ != 0; }
    /// A tick of the retry timer (the loop calls it; tests may too): while
    /// waiting for the send window, disarms and posts command 2000 unless a
    /// run is active; else nothing.
    void onRetryTimer();

    bool progressTickerRunning() const { return progressTimer_ != 0; }
    /// A tick of the progress ticker: with a current record, the run's tick.
    void onProgressTimer();
    bool pausing() const { return pausing_; }

    // JobQueue.
    const std::filesystem::path& home() const override;
    SendJob* nextDueRecord() override;
    const SendJob* recordAfter(const SendJob& record) const override;
    bool jobBegun(int jobNumber) const override;
    void endOfJob(int jobNumber, bool terminated) override;
    const SendJob* currentRecord() const override { return current_; }
    bool terminateRequested() const override { return terminate_; }
    bool errorCheck() const override { return errorCheck_; }
    void setErrorCheck(bool on) override { errorCheck_ = on; }

    // OperatorSurface.
    OperatorPrompt& prompt() override;
    const std::filesystem::path& settingsFile() const override;
    ActiveJobPanel& panel() override { return panel_; }
    void goIdle() override;
    void lendLink(std::string_view name, std::function<void()> release) override;
    void takeBackLink() override;
    void showFailure(std::string_view text) override;
    void jobDelivered() override;
    void fileFailed(const SendJob& record, std::string_view status) override;
    bool logEnabled() const override { return logEnabled_; }
    void setWritingLog(bool on) override;

    // RunClock.
    EventLoop& loop() override;
    bool pause(TickMs ms) override;
    void startProgressTicker() override;
    void stopProgressTicker() override;
    void setProgressTick(std::function<void()> tick) override { progressTick_ = std::move(tick); }

    // SharedQueue. The panel shows the link of the first selected job being
    // sent, else the oldest link's; the job list marks every job being sent.
    SendJob* firstDueRecordWhere(const std::function<bool(const SendJob&)>& accept) override;
    void setActiveRuns(ActiveRuns* runs) override { active_ = runs; }
    void activeRunsChanged() override;

private:
    void stopRetryTimer();

    CTxhubApp& app_;
    JobList jobList_;
    ActiveJobPanel panel_;
    SendJob* current_ = nullptr;  ///< the record being sent; owned by the queue
    bool terminate_ = false;      ///< the operator removed the active job
    bool errorCheck_ = false;     ///< the program setting, then each record's own flag
    bool logEnabled_ = true;      ///< "Log Options"/"Log Enabled", read at the start of each run
    bool pausing_ = false;
    EventLoop::Id progressTimer_ = 0;
    EventLoop::Id retryTimer_ = 0;
    std::function<void()> progressTick_;
    ActiveRuns* active_ = nullptr;  ///< links side by side, while in progress
};

}  // namespace vexil::txhub
