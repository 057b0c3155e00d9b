// The simulator link: a "VexilSimulator" job goes in one message to the sign
// simulator instead of the queue. The payload is the whole first "*.ezt" file
// of the job folder followed by every "*.ezg" file, in name order, with
// nothing added; it replaces what the simulator shows (copy-data code 586).
// The job's files and folder are deleted first. A job whose payload would
// be larger than a message can carry (kMaxPortData) is neither read nor
// deleted: it stays in its folder and goes to the failure handler. A simulator that is not
// running is started ("vexilsim -class NFWVexilSimWnd" from the program
// folder, else from PATH) and waited for up to 15 seconds; when it does not
// come, the payload is dropped without a message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/event_loop.h"
#include "txhub/jobs/simulator_handover.h"

namespace vexil::txhub {

inline constexpr TickMs kSimulatorStartWaitMs = 15'000;

class SimLink final : public SimulatorHandOver {
public:
    /// Finds the simulator program; the default is folders::findProgram("vexilsim").
    using ProgramFinder = std::function<std::optional<std::filesystem::path>()>;

    /// `loop` keeps running while the link waits for a started simulator and
    /// must outlive the link. `ownIdentity` goes as wParam (the sender's port
    /// identity, or 0).
    SimLink(EventLoop& loop, std::uint64_t ownIdentity, ProgramFinder finder = {});

    void sendToSimulator(const std::filesystem::path& jobFolder) override;

    /// Told about a job that cannot be handed over (kept in its folder), with
    /// the reason for the operator.
    using FailureHandler = std::function<void(const std::filesystem::path& jobFolder, const std::string& reason)>;
    void setFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }

    /// The payload of a job folder (first "*.ezt", then every "*.ezg").
    static std::string buildPayload(const std::filesystem::path& jobFolder);
    /// Its length in bytes, from the files' sizes, without reading them.
    static std::uintmax_t payloadSize(const std::filesystem::path& jobFolder);

private:
    bool reachSimulator();
    EventLoop& loop_;
    std::uint64_t ownIdentity_;
    ProgramFinder finder_;
    FailureHandler onFailure_;
};

}  // namespace vexil::txhub
