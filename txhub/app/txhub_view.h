// CTxhubView: the view's side of the queue. It owns the job list and the
// active-job panel models, the run state that the transmission run and the
// removal share, and timer 1, which serves three uses told apart by state:
// the pauses of a run, the 60-second send-window retry, and the one-second
// progress tick. Command 2000 starts a run here.
#pragma once

#include "platform/event_loop.h"
#include "txhub/app/active_job_panel.h"
#include "txhub/app/job_list.h"

#include <functional>

namespace vexil::txhub {

class CTxhubApp;
struct SendJob;

class CTxhubView {
public:
    /// Reads "Settings"/"ErrorChecking" (default 0) from the program settings.
    explicit CTxhubView(CTxhubApp& app);
    ~CTxhubView();
    CTxhubView(const CTxhubView&) = delete;
    CTxhubView& operator=(const CTxhubView&) = delete;

    CTxhubApp& app() { return app_; }
    JobList& jobList() { return jobList_; }
    ActiveJobPanel& panel() { return panel_; }

    /// State of the run, read and written by the transmission run and the removal.
    struct RunState {
        SendJob* current = nullptr;  ///< the record being sent; owned by the queue
        int lastJobSent = -1;
        bool terminate = false;        ///< the operator removed the active job
        bool errorCheck = false;       ///< the program setting, then each job's own flag
        bool sendingFile = false;      ///< the progress tick counts queued serial output only then
        bool logEnabled = true;        ///< "Log Options"/"Log Enabled", read at the start of each run
        int packetDelayCountdown = 0;  ///< seconds; the progress tick counts it down
    };
    RunState& run() { return run_; }

    /// Command 2000. Does nothing while a run is active (a command posted
    /// before the run began); else starts the run, lets the transmission
    /// run's sendJobs work (when there is none, nothing is sent) and ends it.
    void onSendCommJob();

    /// The start of a run: reads "Log Enabled"; kills the retry timer; sets
    /// "sending"; clears the current record; dispatches what is pending.
    void beginRun();
    /// The end of a run: clears "sending"; with records left arms the
    /// 60-second retry, else applies the exit rules (minimised, "removed by
    /// user", "exit pending").
    void endRun();

    /// Picking: clears the terminate flag and makes the first due record
    /// current (null when none is due: the run ends).
    SendJob* pickNextRecord();

    /// The idle step of a cycle: "Idle" status, controls 1002-1007 cleared,
    /// no current record.
    void goIdle();

    /// Timer 1: (re)arms it to fire every `ms`; kills it; whether it is set.
    void setTimer1(TickMs ms);
    void killTimer1();
    bool timer1Set() const { return timer1_ != 0; }
    /// A tick of timer 1 (the loop calls it; tests may too): ends a pause;
    /// else, while waiting for the send window, kills the timer and posts
    /// command 2000 unless a run is active; else, with a current record,
    /// runs the progress tick. Any other tick does nothing.
    void onTimer1();
    /// The run's progress tick (set by the transmission engine).
    void setProgressTick(std::function<void()> tick) { progressTick_ = std::move(tick); }

    /// A pause of the run: arms timer 1 for `ms` and lets the loop run until
    /// its tick ends the pause (the tick re-arms timer 1 at 1000 ms for the
    /// progress). False when the loop is quitting.
    bool pause(TickMs ms);
    bool pausing() const { return pause_; }

private:
    CTxhubApp& app_;
    JobList jobList_;
    ActiveJobPanel panel_;
    RunState run_;
    EventLoop::Id timer1_ = 0;
    bool pause_ = false;
    std::function<void()> progressTick_;
};

}  // namespace vexil::txhub
