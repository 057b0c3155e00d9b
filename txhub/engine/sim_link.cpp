#include "txhub/engine/sim_link.h"

#include "platform/folders.h"
#include "platform/message_port.h"
#include "platform/process.h"
#include "txhub/app/commands.h"
#include "txhub/app/job_folder.h"

namespace vexil::txhub {

namespace fs = std::filesystem;

SimLink::SimLink(EventLoop& loop, std::uint64_t ownIdentity, ProgramFinder finder)
    : loop_(loop), ownIdentity_(ownIdentity), finder_(std::move(finder)) {
    if (!finder_) finder_ = [] { return folders::findProgram("vexilsim"); };
}

std::string SimLink::buildPayload(const fs::path& jobFolder) {
    std::string payload;
    payload.reserve(1024);
    auto add = [&](const std::string& name) {
        if (auto data = readWholeFile(jobFolder / name)) payload += *data;
    };
    const auto texts = listFiles(jobFolder, "*.ezt");
    if (!texts.empty()) add(texts.front());
    for (const std::string& name : listFiles(jobFolder, "*.ezg")) add(name);
    return payload;
}

bool SimLink::reachSimulator() {
    if (findClass(kSimulatorClassName)) return true;
    const auto program = finder_();
    if (!program) return false;
    if (!startDetached(*program, {"-class", kSimulatorClassName})) return false;
    waitForPort(kSimulatorClassName, loop_, kSimulatorStartWaitMs);
    return findClass(kSimulatorClassName);
}

void SimLink::sendToSimulator(const fs::path& jobFolder) {
    const std::string payload = buildPayload(jobFolder);
    deleteFiles(jobFolder, "*");
    removeEmptyFolder(jobFolder);
    if (!reachSimulator()) return;
    sendCopyData(kSimulatorClassName, ownIdentity_, kCopyDataReplace, payload);
    // Restores a minimised simulator and brings it to the front.
    sendShow(kSimulatorClassName);
}

}  // namespace vexil::txhub
