/// A Communications Manager as a hub of a fleet: it takes jobs from its
/// broker (vexil/hubs/NAME/jobs), queues them as local submissions, tells
/// their fate on vexil/hubs/NAME/events and keeps its state retained on
/// vexil/hubs/NAME/state (fleet_messages.h gives the messages). The broker
/// keeps the hub's session (its subscription and the jobs sent while it is
/// away); the hub keeps working with its local queue while the broker is
/// away.
///
/// A job is taken in this order, so that a hub stopped at any point (kill
/// -9, a power cut) neither loses nor doubles it:
///  1. its files are written into a folder of their own below the home
///     (fleet/incoming/N) and synced;
///  2. its id is kept as "taking" job N, with its submission (job_ids.h);
///  3. the folder is renamed to the job folder N (never over one that is
///     there): the files are in place at once or not at all;
///  4. the job is queued as a local submission is (the queue's journal has it);
///  5. its id is kept as "queued";
///  6. "queued" is published.
/// A start after a stop looks at the ids left "taking": a job the journal
/// queued again is "queued"; one whose folder was renamed in is queued now;
/// any other is forgotten with what was written for it, and the sender's
/// next copy (it sends again until it sees "queued") is taken afresh. A copy
/// of an id kept as queued, sent or failed is not queued again: the hub
/// answers "queued" once more.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "txhub/fleet/broker_client.h"
#include "txhub/fleet/fleet_messages.h"
#include "txhub/fleet/job_ids.h"

namespace vexil::txhub {
class CTxhubApp;
}

namespace vexil::txhub::fleet {

class JobWatch;

/// How often the hub looks at its queue for jobs that ended, and the
/// least time between two of its states.
inline constexpr TickMs kHubWatchMs = 250;
inline constexpr TickMs kHubStateMs = 1000;

struct HubWiring {
    /// The console's queue and active job, {"queue": ..., "active": ...}.
    std::function<std::string()> consoleState;
    /// Queues `submission` as a submission from another program is queued
    /// (the message port's checks); false with the texts the operator would
    /// have seen in `why`.
    std::function<bool(const std::string& submission, std::string* why)> queue;
};

class FleetHub {
public:
    /// Starts the hub `name` of `app` (whose frame is `watch`) on the broker
    /// of `setup`; null with the reason in `error` when it cannot. Call once
    /// the queue of an earlier run is recovered. All must outlive the hub.
    static std::unique_ptr<FleetHub> start(CTxhubApp& app, JobWatch& watch, BrokerSetup setup, const std::string& name,
                                           HubWiring wiring, std::string* error);
    /// Publishes {"online": false} and leaves the broker.
    ~FleetHub();
    FleetHub(const FleetHub&) = delete;
    FleetHub& operator=(const FleetHub&) = delete;

    BrokerStatus status() const { return client_->status(); }
    const std::string& name() const { return name_; }

private:
    FleetHub(CTxhubApp& app, JobWatch& watch, std::string name, HubWiring wiring);
    void takeJob(const std::string& payload);
    void recover();
    void watchJobs();
    void publishState(bool force);
    void publishEvent(const std::string& id, int job, JobEvent event, const std::string& text);
    void refuse(const std::string& id, int job, const std::string& why);
    /// A folder number free for a job: no folder, no row, no id taking or queued.
    int freeJobNumber() const;
    bool jobInUse(int job) const;
    std::filesystem::path incomingFolder(int job) const;
    std::time_t now() const;

    CTxhubApp& app_;
    JobWatch& watch_;
    std::string name_;
    HubWiring wiring_;
    JobIds ids_;
    std::unique_ptr<BrokerClient> client_;
    EventLoop::Id timer_ = 0;
    std::string lastState_;
    TickMs lastStateAt_ = 0;
    std::set<int> delivered_;
    std::set<int> listed_;                    ///< queued jobs seen in the job list (a simulator job never is)
    std::set<std::string> endedBeforeStart_;  ///< ids queued by an earlier run whose jobs were gone at this start
    std::map<int, std::vector<std::string>> failures_;
};

}  // namespace vexil::txhub::fleet
