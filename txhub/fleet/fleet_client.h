/// The fleet from anywhere: a job folder sent to a hub (--send-to) and the
/// hubs' states listed (--hubs). Each runs on an event loop of its own
/// without a window, and needs nothing of a running Communications Manager.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "platform/event_loop.h"

namespace vexil::txhub::fleet {

/// How long --send-to waits for "queued" or "refused", and how often it
/// sends the job again meanwhile.
inline constexpr TickMs kSendLimitMs = 30000;
inline constexpr TickMs kSendAgainMs = 5000;
/// How long --hubs waits for the retained states after its subscription.
inline constexpr TickMs kHubsGatherMs = 1000;
inline constexpr TickMs kHubsLimitMs = 10000;

struct ClientRequest {
    std::filesystem::path settingsFile;
    std::string broker;          ///< --broker (empty: the "Broker" setting)
    std::filesystem::path home;  ///< the home folder with the job folder
    std::string hub;             ///< --send-to
    std::string submission;      ///< its job number names the job folder
};

/// --send-to: publishes the job folder the submission names to the hub
/// (with job number 0, so that the hub picks a free one of its own), sends
/// it again until the hub answers, and writes the answer. 0 when the hub
/// queued it, 1 with the reason otherwise.
int sendToHub(const ClientRequest& request, std::ostream& out, std::ostream& err);

/// --hubs: one line per hub with a state on the broker. 0, or 1 when the
/// broker could not be reached.
int listHubs(const ClientRequest& request, std::ostream& out, std::ostream& err);

}  // namespace vexil::txhub::fleet
