// vexilsim: the sign simulator, a window that behaves like one LED sign and
// plays the packets other programs send it. See command_line.h for the
// command line, startup.h for the steps before the window and
// simulator_window.h for the window.
#include <QApplication>

#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/folders.h"
#include "platform/message_port.h"
#include "platform/profile.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/signals.h"
#include "vexilsim/core/command_line.h"
#include "vexilsim/model/display_catalogue.h"
#include "vexilsim/model/operator_texts.h"
#include "vexilsim/program/startup.h"
#include "vexilsim/ui/simulator_window.h"

int main(int argc, char** argv) {
    using namespace vexil::sim;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const CommandLine commandLine = CommandLine::parse(args);
    vexil::ProfileFile settings(vexil::folders::vexilsimSettingsFile());
    // A new settings file (or one whose catalogue is empty) gets displays to
    // choose from at once.
    DisplayCatalogue::readOrSeed(settings);
    const SimulatorWindow::Startup startup = readStartup(commandLine, settings);

    const std::string className = commandLine.className();
    if (!vexil::validClassName(className)) {
        std::cerr << classNameRefusedText(className) << '\n';
        return 1;
    }
    // One window per class: a second start brings the first one forward.
    if (showRunningCopy(className)) return 0;
    blockCloseSignals();

    // Qt sees only the program name: the simulator's flags ("-title") are
    // not Qt's.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(
        QString::fromUtf8(kApplicationName.data(), static_cast<qsizetype>(kApplicationName.size())));
    QApplication::setQuitOnLastWindowClosed(false);
    vexil::QtEventLoop loop;

    SimulatorWindow window(loop, settings, startup);
    std::string error;
    auto port = vexil::MessagePort::registerClass(
        className, loop, [&window](const vexil::PortMessage& m) { return window.handleMessage(m); }, &error);
    if (!port) {
        // Another copy took the class meanwhile: it is the one to show.
        if (showRunningCopy(className)) return 0;
        std::cerr << classNotRegisteredText(className, error) << '\n';
        return 1;
    }
    auto signalWatch = vexil::SignalWatch::install(loop, {SIGTERM, SIGINT}, [&window](int) { window.close(); });
    window.show();
    const int code = loop.run();
    port.reset();
    return code;
}
