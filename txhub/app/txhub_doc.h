// CTxhubDoc: the document, owner of the send queue. The queue is an ordered
// array of owned SendJob records in arrival order, several per job; records
// leave it only by job number, all records of a job at once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "txhub/jobs/queue_journal.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

class CTxhubApp;

class CTxhubDoc {
public:
    using Queue = std::vector<std::unique_ptr<SendJob>>;

    explicit CTxhubDoc(CTxhubApp& app);

    const Queue& queue() const { return queue_; }
    bool empty() const { return queue_.empty(); }

    /// Command 32900: parses the submission `text`. A
    /// simulator job goes to the simulator hand-over; any other job gets one
    /// record per job file and a row in the job list. A run is posted
    /// (command 2000) unless one is active. A text that cannot name a job (no
    /// closed quotes, a job number that is not a plain decimal number, no such
    /// job folder) or a job folder without files is reported to the operator
    /// and queues nothing. True when the job was queued (or its simulator
    /// hand-over posted). A job that is queued already (or being sent) is
    /// in the queue once: its submission is answered true and changes
    /// nothing. A refusal in a copy that exits when idle, with nothing
    /// queued and no run, ends the copy.
    bool onQueueSubmission(const std::string& text);

    /// True while a record of `jobNumber` is in the queue (the job is queued
    /// or being sent).
    bool holdsJob(int jobNumber) const;

    /// Command 32771: with a selection, asks the removal question; "Yes" sends
    /// command 32901, "No" clears "exit pending". Without one: text 2011.
    void onConfirmRemove();

    /// Command 32901: removes the selected jobs (see the source for the order
    /// of steps). The active job is only marked (terminate flag, "Terminating
    /// . . ."); the run removes it.
    void onRemoveSelected();

    /// Command 32772: the selection checks of the view command. Returns the
    /// job number of the one selected row; shows 2002 or 2003 and returns
    /// nullopt otherwise.
    std::optional<int> onViewJob();

    /// The first record that has not begun sending (nor been taken by a run)
    /// and whose send window is open in local hour `hour`; null when none is due.
    /// With `accept`, the first such record that it takes.
    SendJob* firstDueRecord(int hour, const std::function<bool(const SendJob&)>& accept = {}) const;

    /// True when a run has taken a record of `jobNumber`.
    bool jobBegun(int jobNumber) const;

    /// The record after `record` in the queue, or null (also when `record` is
    /// not queued).
    SendJob* recordAfter(const SendJob* record) const;

    /// Frees every record of `jobNumber`. When the operator terminated the
    /// job, every file left in its folder is deleted and the folder removed.
    void removeJobRecords(int jobNumber, bool terminated);

    /// Appends records (the queue submission's step 6).
    void append(std::vector<std::unique_ptr<SendJob>> records);

    /// The queue's journal in the home folder: every job queued by a
    /// submission is in it until its records leave the queue.
    QueueJournal& journal() { return journal_; }

private:
    bool refused();
    void removeJobFolder(int jobNumber, bool everything);
    CTxhubApp& app_;
    Queue queue_;
    QueueJournal journal_;
};

}  // namespace vexil::txhub
