/*
 * Delivers the files of a job folder to the simulator as a single message, then shows its window.
 * sendToSimulator measures, reads and deletes, and only then looks for the simulator or starts it,
 * so an oversized job keeps its files while an accepted one loses them before the simulator is
 * known to run. The failure handler hears of size refusals only.
 */
#include "txhub/engine/sim_link.h"

#include <system_error>
#include <vector>

#include "platform/folders.h"
#include "platform/message_port.h"
#include "platform/process.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/job_folder.h"

namespace vexil::txhub {

namespace fs = std::filesystem;

SimLink::SimLink(EventLoop& loop, std::uint64_t ownIdentity, ProgramFinder finder)
    : loop_(loop), ownIdentity_(ownIdentity), finder_(std::move(finder)) {
    // An empty finder is replaced here, so reachSimulator can call finder_ without testing it.
    if (!finder_) finder_ = [] { return folders::findProgram("vexilsim"); };
}

namespace {

// Fixes the choice and order of files for both payloadSize and buildPayload, so the two agree.
// With a.ezt, b.ezt and c.ezg in the folder the result is a.ezt, c.ezg.
std::vector<std::string> payloadFiles(const fs::path& jobFolder) {
    std::vector<std::string> names;
    const auto texts = listFiles(jobFolder, "*.ezt");
    if (!texts.empty()) names.push_back(texts.front());
    for (std::string& name : listFiles(jobFolder, "*.ezg")) names.push_back(std::move(name));
    return names;
}

}  // namespace

std::uintmax_t SimLink::payloadSize(const fs::path& jobFolder) {
    std::uintmax_t total = 0;
    for (const std::string& name : payloadFiles(jobFolder)) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(jobFolder / name, ec);
        // A file whose size cannot be read adds nothing, so the total can come out lower than the
        // payload.
        if (!ec) total += size;
    }
    return total;
}

std::string SimLink::buildPayload(const fs::path& jobFolder) {
    std::string payload;
    payload.reserve(1024);
    for (const std::string& name : payloadFiles(jobFolder))
        if (auto data = readWholeFile(jobFolder / name)) payload += *data;
    return payload;
}

bool SimLink::reachSimulator() {
    if (findClass(kSimulatorClassName)) return true;
    const auto program = finder_();
    if (!program) return false;
    if (!startDetached(*program, {"-class", kSimulatorClassName})) return false;
    // The wait's own result is not used; the lookup after it alone decides whether the simulator
    // has come.
    waitForPort(kSimulatorClassName, loop_, kSimulatorStartWaitMs);
    return findClass(kSimulatorClassName);
}

void SimLink::sendToSimulator(const fs::path& jobFolder) {
    // Measured before anything is read or deleted: a job too large for one
    // message stays whole.
    const std::uintmax_t size = payloadSize(jobFolder);
    const std::string tooLarge = "Simulator job " + jobFolder.filename().string() + " is " + std::to_string(size) +
                                 " bytes, more than the " + std::to_string(kMaxPortData) +
                                 " bytes a message to the simulator can carry; its files stay in " +
                                 jobFolder.string() + ".";
    // A payload of exactly kMaxPortData bytes still goes.
    if (size > kMaxPortData) {
        if (onFailure_) onFailure_(jobFolder, tooLarge);
        return;
    }
    const std::string payload = buildPayload(jobFolder);
    if (payload.size() > kMaxPortData) {  // the files grew meanwhile
        if (onFailure_) onFailure_(jobFolder, tooLarge);
        return;
    }
    // Must stay behind buildPayload and the second size test: the message is sent from `payload`,
    // and a refused job has to keep its files.
    deleteFiles(jobFolder, "*");
    removeEmptyFolder(jobFolder);
    if (!reachSimulator()) return;
    sendCopyData(kSimulatorClassName, ownIdentity_, kCopyDataReplace, payload);
    // Restores a minimised simulator and brings it to the front.
    sendShow(kSimulatorClassName);
}

}  // namespace vexil::txhub
