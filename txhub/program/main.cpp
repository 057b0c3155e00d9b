// txhub: the VexilNET Communications Manager. With a window (Qt) by default,
// or without one (--headless) as a service. See options.h for the command line.
// Built as the module that the front (front.cpp) loads when it is the first
// copy; txhubProgramMain is its main.
#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <QApplication>

#include "platform/folders.h"
#include "platform/message_port.h"
#include "platform/poll_loop.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/window_program.h"
#include "txhub/app/headless_frame.h"
#include "txhub/app/help.h"
#include "txhub/app/options.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_view.h"
#include "txhub/jobs/active_job_panel.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/journal_lines.h"
#include "txhub/jobs/operator_prompt.h"
#include "txhub/jobs/resources.h"
#include "txhub/program/beside_service.h"
#include "txhub/program/full_program.h"
#include "txhub/program/program.h"
#include "txhub/program/running_copy.h"
#include "txhub/ui/main_frame.h"
#include "txhub/ui/qt_prompt.h"
#include "txhub/web/console_start.h"

#ifndef TXHUB_VERSION
#define TXHUB_VERSION "unknown"
#endif

namespace {

using namespace vexil;
using namespace vexil::txhub;

int runHeadless(const Options& options, const std::filesystem::path& home) {
    PollLoop loop;
    ConsoleLines problems(std::cerr, isJournalStream(STDERR_FILENO));
    ConsoleLines progress(std::cout, isJournalStream(STDOUT_FILENO));
    StderrPrompt prompt(std::cerr, options.removeOnClose, problems.journal());
    HeadlessFrame frame(loop, options.exitWhenIdle, problems);
    return runFirstCopy(options, home, loop, prompt, frame, [&progress](CTxhubApp& app) { echoPanel(app, progress); });
}

int runWindowed(const Options& options, const std::filesystem::path& home, const char* argv0, bool besideService) {
    if (besideService && !displayForServiceWindow()) return 0;
    // Qt sees only the program name: words of a submission must not be taken
    // for Qt's own options.
    int qtArgc = 1;
    char* qtArgv[] = {const_cast<char*>(argv0), nullptr};
    const auto qapp = startWindowProgram(qtArgc, qtArgv, {"txhub", "--headless"});
    QApplication::setQuitOnLastWindowClosed(false);
    if (besideService && !showServiceWindow()) return 0;
    QtEventLoop loop;
    CMainFrame window(loop, options.exitWhenIdle);
    QtPrompt prompt(&window);
    return runFirstCopy(options, home, loop, prompt, window, [&window](CTxhubApp& app) {
        window.attach(app);
        window.show();
    });
}

}  // namespace

extern "C" int txhubProgramMain(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const Options options = parseOptions(args);
    if (!options.error.empty()) {
        std::cerr << "txhub: " << options.error << "\n\n" << usageText();
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        if (const auto page = findHelpIndex(folders::programFolder()))
            std::cout << '\n' << kHelpPagesAt << fileUrl(*page) << '\n';
        return 0;
    }
    if (options.version) {
        std::cout << "txhub (VexilNET Communications Manager) " << TXHUB_VERSION << '\n';
        return 0;
    }

    if (options.webToken) return web::printToken(std::cout, std::cerr);

    // A copy runs already: it takes the submission, this one shows no main
    // window (beside a copy without one, the service window).
    const bool besideService = findClass(kMainClassName) && options.submission.empty() && !options.headless &&
                               runningCopyMode() == kCopyWithoutWindow;
    if (!besideService && findClass(kMainClassName)) {
        if (options.submission.empty()) return 0;
        return handOverToRunningCopy(options.submission, folders::txhubHome(options.home));
    }

    // SIGTERM and SIGINT are read on the event loop (a close request): they
    // must be blocked before any thread starts, and Qt starts threads.
    sigset_t closeSignals;
    sigemptyset(&closeSignals);
    sigaddset(&closeSignals, SIGTERM);
    sigaddset(&closeSignals, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &closeSignals, nullptr);

    std::string error;
    const auto home = folders::txhubHome(options.home, &error);
    if (!home) {
        stderrLine(LinePriority::Error, "txhub: no home folder: " + error);
        return 1;
    }
    return options.headless ? runHeadless(options, *home) : runWindowed(options, *home, argv[0], besideService);
}
