// dunmorabar: the launcher bar of the suite. A small bar with five picture
// buttons that start the Editor, the Site Manager, the Communications
// Manager and the paint programs; it sits in the notification area and
// keeps its settings in VexilNET2.0.ini under the user's configuration
// folder. SIGTERM and SIGINT close it as its Exit command does.
#include <csignal>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

#include <QApplication>

#include "dunmorabar/core/bar_texts.h"
#include "dunmorabar/ui/bar_window.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/window_program.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
    namespace texts = vexil::dunmorabar::texts;
    // --help and --version are answered before Qt starts, so they need no
    // display. They are looked for among Qt's own options, which the bar's
    // command-line reader does not know, so as words.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << texts::kUsage;
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << texts::kVersionName << ' ' << VEXIL_VERSION << '\n';
            return 0;
        }
    }
    // The close signals are read on the event loop; they must be blocked
    // before Qt starts its threads.
    sigset_t closeSignals;
    sigemptyset(&closeSignals);
    sigaddset(&closeSignals, SIGTERM);
    sigaddset(&closeSignals, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &closeSignals, nullptr);

    // Takes Qt's own options out of argv.
    const auto app = vexil::startWindowProgram(argc, argv, {"dunmorabar", ""});
    QApplication::setQuitOnLastWindowClosed(false);
    // What Qt left is refused: the bar takes no word of its own.
    const std::vector<std::string_view> rest(argv + 1, argv + argc);
    if (const auto items = vexil::cli::read(rest, {}, {}); !items.empty()) {
        const bool option = items.front().kind == vexil::cli::Item::Kind::Unknown;
        std::cerr << (option ? texts::kUnknownOption : texts::kUnknownArgument) << items.front().word << "'\n"
                  << texts::kUsage;
        return 2;
    }

    vexil::QtEventLoop loop;
    vexil::ProfileFile settings(vexil::folders::dunmorabarSettingsFile());
    vexil::dunmorabar::BarWindow bar(settings, {});
    bar.onClosed([&loop] { loop.quit(0); });
    auto signalWatch = vexil::SignalWatch::install(loop, {SIGTERM, SIGINT}, [&bar](int) { bar.close(); });
    if (!signalWatch) std::cerr << "dunmorabar: cannot watch SIGTERM and SIGINT\n";
    bar.show();
    return loop.run();
}
