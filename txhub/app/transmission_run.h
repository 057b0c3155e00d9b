// The transmission run's hook: what command 2000 does between the run's start
// and its end. The view (CTxhubView::onSendCommJob) starts the run, calls
// sendJobs once, and ends the run; the engine implements sendJobs.
#pragma once

namespace vexil::txhub {

class CTxhubView;

class TransmissionRun {
public:
    virtual ~TransmissionRun() = default;
    /// Runs the cycles of one transmission run: while a record is due
    /// (view.pickNextRecord()), send it, end its job when its last file went,
    /// and go idle (view.goIdle()). Called with the "sending" flag set; returns
    /// when nothing in the queue is due. The view ends the run afterwards.
    virtual void sendJobs(CTxhubView& view) = 0;
};

}  // namespace vexil::txhub
