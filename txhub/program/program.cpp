#include "txhub/program/program.h"

#include "platform/folders.h"
#include "platform/message_port.h"
#include "platform/signals.h"
#include "txhub/app/commands.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_view.h"
#include "txhub/engine/comm_run.h"
#include "txhub/engine/sim_link.h"

#include <csignal>
#include <iostream>
#include <memory>
#include <string>

#include <unistd.h>

namespace vexil::txhub {

int handOverToRunningCopy(std::string_view submission) {
    if (submission.empty()) return 0;
    if (submission.size() > kMaxSubmission) {
        std::cerr << "txhub: the submission is " << submission.size() << " bytes long; at most " << kMaxSubmission
                  << " are allowed. Nothing was sent.\n";
        return 1;
    }
    if (sendCopyData(kMainClassName, kHandOverWParam, 0, submission) == 1) return 0;
    std::cerr << "txhub: the running Communications Manager did not take the submission.\n";
    return 1;
}

int runFirstCopy(const Options& options, const std::filesystem::path& home, EventLoop& loop, OperatorPrompt& prompt,
                 FrameWindow& frame, const std::function<void(CTxhubApp&)>& attach) {
    CTxhubApp* target = nullptr;
    std::string error;
    auto port = MessagePort::registerClass(
        kMainClassName, loop,
        [&target](const PortMessage& message) -> std::int64_t { return target ? target->onPortMessage(message) : 0; },
        &error);
    if (!port) {
        // Another copy may have registered since this one looked for it.
        if (findClass(kMainClassName)) return handOverToRunningCopy(options.submission);
        std::cerr << "txhub: cannot register " << kMainClassName << ": " << error << '\n';
        return 1;
    }

    CTxhubApp app(loop, home, folders::txhubSettingsFile(), prompt, frame);
    app.flags().portRegistered();
    SimLink simulator(loop, static_cast<std::uint64_t>(::getpid()));
    CommRun run(app.view());
    app.setSimulatorHandOver(&simulator);
    app.setTransmissionRun(&run);
    target = &app;

    // Without a window, --remove-on-close answers Yes to the removal. When no
    // run is active, no run end will post the exit that "exit pending" waits
    // for: the emptied list is closed at once.
    const bool closeWhenRemoved = options.headless && options.removeOnClose;
    auto signals = SignalWatch::install(loop, {SIGTERM, SIGINT}, [&app, closeWhenRemoved](int) {
        if (!app.closeRequest() && closeWhenRemoved && !app.flags().sending() && app.view().jobList().empty())
            app.closeRequest();
    });
    if (!signals) {
        sigset_t closeSignals;
        sigemptyset(&closeSignals);
        sigaddset(&closeSignals, SIGTERM);
        sigaddset(&closeSignals, SIGINT);
        ::pthread_sigmask(SIG_UNBLOCK, &closeSignals, nullptr);
        std::cerr << "txhub: SIGTERM and SIGINT cannot be watched; they end the program at once.\n";
    }

    if (attach) attach(app);
    app.takeCommandLine(options.submission);
    const int code = loop.run();
    target = nullptr;
    return code;
}

}  // namespace vexil::txhub
