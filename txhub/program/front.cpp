// txhub's front: the `txhub` executable. A second start only hands its
// submission to the running copy, so the front does that with the command
// line and the message port alone, before any window toolkit or printer
// library is loaded (most of a start's time is the loader's). Any other
// start (the first copy, --help, --version, a wrong command line) loads the
// full program's module and runs its main with the same command line; that
// main looks for a running copy again, as it always has, so a copy that
// registered meanwhile still gets the submission.
//
// Sending a job to a hub of the fleet (--send-to) and listing the hubs
// (--hubs) need no window either: the front does them itself.
//
// The full program is a module loaded into this process (dlopen), not a
// second executable: the program's folder (/proc/self/exe), where it finds
// its help, errorbox and the simulator, stays the folder of `txhub`, and the
// process, its id and its signals stay the caller's.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <dlfcn.h>

#include "platform/folders.h"
#include "platform/message_port.h"
#include "txhub/app/options.h"
#include "txhub/fleet/fleet_client.h"
#include "txhub/jobs/commands.h"
#include "txhub/program/full_program.h"
#include "txhub/program/hand_over.h"
#include "txhub/program/running_copy.h"

#ifndef TXHUB_MODULEDIR
#define TXHUB_MODULEDIR "lib/vexil"
#endif

namespace {

using namespace vexil;
using namespace vexil::txhub;

// The folders the loader searches for this executable's libraries (its run
// path among them), in order. Asked of the loader, since a dlopen through a
// sanitizer's wrapper searches the wrapper's run path, not this one's.
std::vector<std::filesystem::path> loaderFolders() {
    std::vector<std::filesystem::path> folders;
    void* self = ::dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    if (!self || ::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0) return folders;
    std::vector<std::max_align_t> storage(size.dls_size / sizeof(std::max_align_t) + 1);
    auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
    *info = size;
    if (::dlinfo(self, RTLD_DI_SERINFOSIZE, info) != 0 || ::dlinfo(self, RTLD_DI_SERINFO, info) != 0) return folders;
    for (unsigned i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
    return folders;
}

// Loads the full program: installed in the suite's module folder under the
// prefix, or in the build tree's library folder beside bin/, or else in a
// folder of the front's run path (a copy of the front in another folder).
int runFullProgram(int argc, char** argv) {
    const std::filesystem::path prefix = folders::programFolder().parent_path();
    std::vector<std::filesystem::path> places{prefix / TXHUB_MODULEDIR, prefix / "lib"};
    for (const auto& folder : loaderFolders()) places.push_back(folder);
    std::vector<std::string> candidates;
    for (const auto& folder : places)
        if (std::filesystem::exists(folder / kFullProgramModule))
            candidates.push_back((folder / kFullProgramModule).string());
    candidates.emplace_back(kFullProgramModule);
    std::string error;
    for (const std::string& module : candidates) {
        void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error = ::dlerror();
            continue;
        }
        const auto programMain = reinterpret_cast<int (*)(int, char**)>(::dlsym(handle, kFullProgramMain));
        if (!programMain) {
            std::fprintf(stderr, "txhub: %s lacks %s\n", module.c_str(), kFullProgramMain);
            return 1;
        }
        return programMain(argc, argv);
    }
    std::fprintf(stderr, "txhub: cannot load the program's module %s: %s\n", kFullProgramModule, error.c_str());
    return 1;
}

int runFleetClient(const Options& options) {
    fleet::ClientRequest request;
    request.settingsFile = folders::txhubSettingsFile();
    request.broker = options.broker;
    request.hub = options.sendTo;
    request.submission = options.submission;
    if (options.hubs) return fleet::listHubs(request, std::cout, std::cerr);
    std::string error;
    const auto home = folders::txhubHome(options.home, &error);
    if (!home) {
        std::cerr << "txhub: no home folder: " << error << '\n';
        return 1;
    }
    request.home = *home;
    return fleet::sendToHub(request, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const Options options = parseOptions(args);
    if (options.error.empty() && !options.help && !options.version && (!options.sendTo.empty() || options.hubs))
        return runFleetClient(options);
    if (options.error.empty() && !options.help && !options.version && !options.webToken && findClass(kMainClassName)) {
        if (!options.submission.empty())
            return handOverToRunningCopy(options.submission, folders::txhubHome(options.home));
        // Beside a copy without a window a start with one shows the service
        // window: the full program knows whether a display is there.
        if (options.headless || runningCopyMode() != kCopyWithoutWindow) return 0;
    }
    return runFullProgram(argc, argv);
}
