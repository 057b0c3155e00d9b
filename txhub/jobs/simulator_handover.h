// The hand-over of a simulator job ("VexilSimulator" profile) to the sign
// simulator. The document calls it; the engine's simulator link implements it.
#pragma once

#include <filesystem>

namespace vexil::txhub {

class SimulatorHandOver {
public:
    virtual ~SimulatorHandOver() = default;
    /// Sends the job's message files in `jobFolder` (a checked job folder
    /// inside the home folder) to the simulator and removes the folder. No
    /// result: a simulator that cannot be reached is not reported.
    virtual void sendToSimulator(const std::filesystem::path& jobFolder) = 0;
};

}  // namespace vexil::txhub
