// txhub under a service manager: the package's user unit runs `txhub
// --headless`, and any start with NOTIFY_SOCKET set has a manager watching
// it. There SIGTERM is a stop, not the operator's close request: the active
// job ends after its current block with its files kept, the queue stays in
// its journal (the next start queues it again, logged "recovered") and the
// program exits within kServiceStopLimitMs. The manager hears the program's
// state through sd_notify (libsystemd): READY=1 once the message port is
// served, STATUS= with the active job, STOPPING=1 on the way out. Without
// NOTIFY_SOCKET sd_notify sends nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/event_loop.h"
#include "txhub/app/options.h"

namespace vexil {
struct PortMessage;
}

namespace vexil::txhub {

class CTxhubApp;
class ParallelRun;

/// The longest a stop waits for the active job's current block: then the
/// loop is ended, which gives up every wait of the run.
inline constexpr TickMs kServiceStopLimitMs = 4000;
/// How often the manager's status line follows the active job.
inline constexpr TickMs kServiceStatusMs = 1000;

/// --headless, or a NOTIFY_SOCKET in the environment.
bool underServiceManager(const Options& options);

/// The status line the manager shows for `app`: the active job and its file,
/// or how many jobs wait.
std::string serviceStatus(CTxhubApp& app);

/// The answers of a copy that no service manager runs: the mode question
/// (`windowless`: a copy without a window) and the console question (its
/// port `consolePort`, 0 when it serves none); a stop request is refused (0).
/// Nullopt for any other message.
std::optional<std::int64_t> answerAsCopy(const PortMessage& message, bool windowless, std::uint16_t consolePort);

/// The program's side of the service manager for one first copy.
class ServiceManagerLink {
public:
    /// `app` and `run` must outlive the link; `windowless`: the copy has no
    /// window.
    ServiceManagerLink(CTxhubApp& app, ParallelRun& run, bool windowless);
    ~ServiceManagerLink();
    ServiceManagerLink(const ServiceManagerLink&) = delete;
    ServiceManagerLink& operator=(const ServiceManagerLink&) = delete;

    /// The program serves its port: READY=1 with the first status; the
    /// status follows the queue from now on.
    void ready();
    /// SIGTERM: STOPPING=1, the run stops after its current block, and the
    /// loop ends once no run is left, at the latest after
    /// kServiceStopLimitMs. A second SIGTERM changes nothing.
    void stop();

    /// The copy's answer to a later start's question (running_copy.h), or
    /// nullopt for any other message. A stop request is answered before the
    /// stop begins.
    std::optional<std::int64_t> answer(const PortMessage& message);
    /// The console's port that the console question answers (0: none).
    void setConsolePort(std::uint16_t port) { consolePort_ = port; }

private:
    void refreshStatus();

    CTxhubApp& app_;
    ParallelRun& run_;
    bool windowless_;
    EventLoop::Id statusTimer_ = 0;
    EventLoop::Id stopTimer_ = 0;
    std::string status_;
    bool stopping_ = false;
    std::uint16_t consolePort_ = 0;
};

}  // namespace vexil::txhub
