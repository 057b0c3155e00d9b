// RunReport: what the run of one link tells the operator and today's
// transmission log. Status texts go to the active-job panel (control 1008);
// log texts go to the log (TxLog) when "Log Enabled" is on: the columns once
// a run, a job's "Site:" and "Phone:" lines when another job starts, the
// job's start and end times when it ends. The sign checks, the dialer and
// the other parts of the run report through it (LinkObserver).
//
// Ownership: it borrows the queue, the surface and the clock it is made with;
// they must outlive it. The job's start time is kept across runs, so a job
// whose send window closed between its files keeps the start of its first.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "txhub/engine/run_host.h"
#include "txhub/engine/site_link.h"
#include "txhub/engine/txlog.h"

namespace vexil::txhub {

class RunReport final : public LinkObserver {
public:
    /// `wholeBlocks`: each job's texts are kept and written as one block at
    /// its end, with its own "Site:" lines and columns (links sent side by
    /// side); else each text goes to the log at once.
    RunReport(JobQueue& queue, OperatorSurface& surface, RunClock& clock, bool wholeBlocks = false);

    // LinkObserver: the status on the panel, a text to today's log.
    void status(std::string_view text) override;
    void logLine(std::string_view text) override;

    /// The start of a run: the next connection writes the columns again.
    void beginRun() { columnsWritten_ = false; }
    /// The log's columns ("FILE SIZE STATUS"), once a run.
    void columnsOnce();
    /// The start of `record`'s cycle: the job's start time when the job is
    /// new, its "Site:" and "Phone:" lines when another job's were the last.
    void jobStart(const SendJob& record);
    /// The job's start and end times; the next record starts a job afresh.
    void jobEnd();
    /// Whole blocks: writes what is kept of a job that did not end (the
    /// program quit between its files).
    void flushBlock();

private:
    OperatorSurface& surface_;
    EventLoop& loop_;
    TxLog log_;
    bool columnsWritten_ = false;  ///< "FILE SIZE STATUS" went to the log in this run
    int lastJobSent_ = -1;         ///< the job whose "Site:" lines were logged last
    int startedJob_ = -1;          ///< the job whose start jobStart_ is
    std::time_t jobStart_ = 0;
    bool wholeBlocks_ = false;
    std::string block_;  ///< whole blocks: the job's texts so far
};

}  // namespace vexil::txhub
