// ParallelRun: the transmission run of up to "Parallel Links" links at once.
// With one link (the default) it is the CommRun on the host, as it always
// was: one record after another, one job at a time. With N links a job
// whose link no running link holds (another COM port, TCP/IP address and
// port, printer port: linkKey) starts beside the others while fewer than N
// run; each link runs a CommRun of its own, on a lane that is the host for
// it (its own current record, terminate request, error check, panel and
// progress ticker; the queue, the prompt, the logs and the window shared).
// A link keeps its jobs in queue order with the whole sequence of each
// (connection kept across a job's files, error check, clock, receipt,
// hang-up): it goes on with its next job as long as that is the first due
// record no other link holds, and else ends, so that jobs start in queue
// order. A modem job runs only while no other modem job does.
//
// Waits: each link runs on a fiber (fiber.h) with a LaneLoop; the run waits
// on the one event loop for every parked link at once and resumes each whose
// wait ended. Nothing runs on a second thread, so a link must not hold it:
// each lane says it shares the thread (RunClock::sharesThread), and a TCP/IP
// link then waits out its close's linger on the loop, beside the others.
//
// The log: each link's job block (its "Site:" lines, the columns, a line per
// file, the job's times) is written whole when the job ends, never mixed
// with another link's lines.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "txhub/engine/comm_run.h"
#include "txhub/engine/run_host.h"

namespace vexil::txhub {

/// "Settings"/"Parallel Links" of `settingsFile`: 1 (the default) to 1000;
/// a value out of that range is taken as the nearest end of it.
int parallelLinksSetting(const std::filesystem::path& settingsFile);
/// Writes it; false when the file could not be written.
bool writeParallelLinksSetting(const std::filesystem::path& settingsFile, int links);

class ParallelRun final : public TransmissionRun, private ActiveRuns {
public:
    /// `host` and `shared` (the same view) must outlive the run. `links`:
    /// the command line's count, which overrides "Parallel Links"; without
    /// it the setting is read at the start of every run.
    ParallelRun(RunHost& host, SharedQueue& shared, CommRunSettings settings = {},
                std::optional<int> links = std::nullopt);
    ~ParallelRun() override;
    ParallelRun(const ParallelRun&) = delete;
    ParallelRun& operator=(const ParallelRun&) = delete;

    void sendJobs() override;
    void recordsQueued() override;

    /// As CommRun::stopAfterBlock, for every link in progress: each leaves
    /// its job queued; `left` is posted once none is in progress.
    void stopAfterBlock(std::function<void()> left);

    /// The count this run uses: the command line's, else the setting (1-1000).
    int links() const;
    /// The runs of the links in progress (for the host and tests).
    const ActiveRuns& active() const { return *this; }

private:
    class Lane;

    // ActiveRuns.
    std::vector<const SendJob*> activeRecords() const override;
    const ActiveJobPanel* panelOf(int jobNumber) const override;
    bool terminate(int jobNumber) override;

    void sendSideBySide(int links);
    void startLanes(int links);
    void waitForLanes();
    void endFinishedLanes();
    /// True when `record`'s link is held by no lane but `self`, nor its modem.
    bool linkFree(const SendJob& record, const Lane* self) const;
    void lend(const Lane& lane, std::string name, std::function<void()> release);
    void takeBack(const Lane& lane);
    void showLent();

    RunHost& host_;
    SharedQueue& shared_;
    CommRunSettings settings_;
    std::optional<int> links_;
    CommRun single_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    struct Lent {
        const Lane* lane;
        std::string name;
        std::function<void()> release;
    };
    std::vector<Lent> lent_;
    bool lentShown_ = false;
    bool sideBySide_ = false;  ///< a run of several links is in progress
    bool stopping_ = false;    ///< the program stops: no link starts any more
    int queuedFd_ = -1;        ///< an eventfd: records were queued while links wait
    std::function<void()> left_;
};

}  // namespace vexil::txhub
