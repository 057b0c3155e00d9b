// What the transmission run needs of the program around it, in three parts
// by what they serve: the queue it takes its records from (JobQueue), the
// operator's surface it shows and asks on (OperatorSurface) and the clock it
// waits and ticks by (RunClock). RunHost is the three together, as the view
// (CTxhubView) gives them; TransmissionRun is what command 2000 hands the
// work to. The engine (CommRun and its parts) knows the program through this
// header only, never the application, the document or the view, and each
// part of a run takes only the interfaces it uses, so that the parts can be
// made once per link while the three are shared.
//
// One thread: every member runs on the event loop's thread. Records handed
// out stay the document's: a record is valid until endOfJob of its job, and
// the run keeps no pointer to one past that.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"

namespace vexil::txhub {

class ActiveJobPanel;
class OperatorPrompt;
struct SendJob;

/// The queue as a run takes it, and the run's place in it.
class JobQueue {
public:
    virtual ~JobQueue() = default;

    /// The home folder: the job folders, and beside them the logs and
    /// resubmit.ini.
    virtual const std::filesystem::path& home() const = 0;

    /// Clears the terminate request and makes the first due record the
    /// current one; null when nothing is due (the run ends).
    virtual SendJob* nextDueRecord() = 0;
    /// The record after `record` in the queue, or null.
    virtual const SendJob* recordAfter(const SendJob& record) const = 0;
    /// True when a run has taken a record of job `jobNumber` already: its
    /// sending has begun.
    virtual bool jobBegun(int jobNumber) const = 0;
    /// The end of job `jobNumber`: its row and its records go (with
    /// `terminated`, every file left in its folder and the folder too).
    virtual void endOfJob(int jobNumber, bool terminated) = 0;

    /// The record being sent; null between records.
    virtual const SendJob* currentRecord() const = 0;
    /// The operator removed the active job: the run ends it as soon as it can.
    virtual bool terminateRequested() const = 0;
    /// Error checking of the record being sent (the program setting until the
    /// run sets each record's own flag).
    virtual bool errorCheck() const = 0;
    virtual void setErrorCheck(bool on) = 0;
};

/// What the operator sees of a run, and the operator's own settings.
class OperatorSurface {
public:
    virtual ~OperatorSurface() = default;

    virtual OperatorPrompt& prompt() = 0;
    /// The program's own settings ("Settings", "Log Options").
    virtual const std::filesystem::path& settingsFile() const = 0;

    /// The active-job panel (controls 1002-1008).
    virtual ActiveJobPanel& panel() = 0;
    /// The idle step of a cycle: "Idle", controls 1002-1007 cleared, no
    /// current record.
    virtual void goIdle() = 0;
    /// The run opened a port that the main window shows as in use (`name`:
    /// "COM2", "LPT1"). `release` closes it; the window calls it at most once,
    /// should it close for good while the port is still lent.
    virtual void lendLink(std::string_view name, std::function<void()> release) = 0;
    /// The run closed the lent port itself; `release` is not called any more.
    virtual void takeBackLink() = 0;
    /// A job could not be sent and is in the Error Log now: `text` says so
    /// until the next job ends.
    virtual void showFailure(std::string_view text) = 0;
    /// A job went through whole (its folder is gone): what showFailure said
    /// is over.
    virtual void jobDelivered() = 0;
    /// A file of `record`'s job did not go through: `status` is what the log
    /// got for it ("Socket Error: 111" and its cause line, a sign's
    /// answer). The file stays in the job folder.
    virtual void fileFailed(const SendJob& record, std::string_view status) = 0;

    /// "Log Options"/"Log Enabled", read at the start of each run.
    virtual bool logEnabled() const = 0;
    /// The log-busy flag: set while the run appends a text to the log.
    virtual void setWritingLog(bool on) = 0;
};

/// The progress ticker's period.
inline constexpr TickMs kProgressTickMs = 1000;

/// The loop a run waits on, its pauses and its one-second progress ticker.
class RunClock {
public:
    virtual ~RunClock() = default;

    virtual EventLoop& loop() = 0;
    /// A pause of `ms` while the loop runs; the progress ticker rests during
    /// it and starts afresh after it. False when the loop is quitting.
    virtual bool pause(TickMs ms) = 0;
    /// The one-second progress ticker: calls the tick set with
    /// setProgressTick while a record is current.
    virtual void startProgressTicker() = 0;
    virtual void stopProgressTicker() = 0;
    virtual void setProgressTick(std::function<void()> tick) = 0;
    /// True when other links run on the same thread meanwhile (links sent
    /// side by side): a link must then wait on the loop where it would else
    /// block the thread, as a TCP/IP close does for its unsent bytes.
    virtual bool sharesThread() const { return false; }
};

/// The three as one host gives them.
class RunHost : public JobQueue, public OperatorSurface, public RunClock {};

/// The links being sent over side by side (Parallel Links above 1), as the
/// host shows and ends their jobs.
class ActiveRuns {
public:
    virtual ~ActiveRuns() = default;
    /// The records being sent, the one of the link that began first first.
    virtual std::vector<const SendJob*> activeRecords() const = 0;
    /// The active-job panel of the link sending job `jobNumber`; null when
    /// none sends it.
    virtual const ActiveJobPanel* panelOf(int jobNumber) const = 0;
    /// The operator removed job `jobNumber`: the link sending it ends it as
    /// soon as it can, and no other. False when no link sends it.
    virtual bool terminate(int jobNumber) = 0;
};

/// What a host gives links sent side by side beyond RunHost: the queue as
/// all of them take it, and where it shows them.
class SharedQueue {
public:
    virtual ~SharedQueue() = default;
    /// The first due record, in nextDueRecord's order, that `accept` takes;
    /// it does not become the host's current record.
    virtual SendJob* firstDueRecordWhere(const std::function<bool(const SendJob&)>& accept) = 0;
    /// Links side by side begin (`runs`) or end (null).
    virtual void setActiveRuns(ActiveRuns* runs) = 0;
    /// A link took or left a job, or its panel changed: the job list's marks
    /// and the panel shown follow.
    virtual void activeRunsChanged() = 0;
};

/// What command 2000 does between the run's start and its end. A run is made
/// with its host and works on it only.
class TransmissionRun {
public:
    virtual ~TransmissionRun() = default;
    /// Runs the cycles of one transmission run: while a record is due
    /// (JobQueue::nextDueRecord), send it, end its job when its last file
    /// went, and go idle. Called with the "sending" flag set; returns when
    /// nothing in the queue is due. The host ends the run afterwards.
    virtual void sendJobs() = 0;
    /// Records were queued while the run is in progress (a run that sends
    /// one record at a time takes them at its next cycle).
    virtual void recordsQueued() {}
};

}  // namespace vexil::txhub
