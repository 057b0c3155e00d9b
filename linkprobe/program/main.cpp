// linkprobe: the network tester. Sends the test message to every address of
// a sign network, pass after pass, over serial ports or TCP/IP; in its
// window, or without one (see command_line.h).
#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include <QApplication>

#include "linkprobe/core/texts.h"
#include "linkprobe/program/command_line.h"
#include "linkprobe/program/headless.h"
#include "linkprobe/ui/probe_window.h"
#include "platform/poll_loop.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/window_program.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
    using namespace vexil::probe;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const CommandLine commandLine = parseCommandLine(args);
    switch (commandLine.run) {
    case CommandLine::Run::Help: std::cout << kUsage; return 0;
    case CommandLine::Run::Version:
        std::cout << vexil::probe::text::kVersionName << ' ' << LINKPROBE_VERSION << '\n';
        return 0;
    case CommandLine::Run::Error: std::cerr << "linkprobe: " << commandLine.error << '\n' << kUsage; return 2;
    default: break;
    }

    // SIGTERM and SIGINT stop the passes as Stop would and end the program;
    // they are read on the event loop and blocked before any thread starts.
    sigset_t closeSignals;
    sigemptyset(&closeSignals);
    sigaddset(&closeSignals, SIGTERM);
    sigaddset(&closeSignals, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &closeSignals, nullptr);

    if (commandLine.run == CommandLine::Run::Headless) {
        vexil::PollLoop loop;
        HeadlessRun headless(loop, commandLine.setup, commandLine.passes, std::cout, std::cerr);
        auto signalWatch = vexil::SignalWatch::install(loop, {SIGTERM, SIGINT}, [&headless](int) { headless.stop(); });
        return headless.run();
    }

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    const auto app = vexil::startWindowProgram(qtArgc, qtArgv, {"linkprobe", "--headless"});
    QApplication::setQuitOnLastWindowClosed(false);
    vexil::QtEventLoop loop;
    ProbeWindow window(loop);
    window.setOnClosed([&loop] { loop.quit(0); });
    auto signalWatch = vexil::SignalWatch::install(loop, {SIGTERM, SIGINT}, [&window](int) { window.close(); });
    window.show();
    return loop.run();
}
