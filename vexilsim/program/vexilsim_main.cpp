// vexilsim: the sign simulator, a window that behaves like one LED sign and
// plays the packets other programs send it. See command_line.h for the
// command line, startup.h for the steps before the window and
// simulator_window.h for the window; wire_options.h for the lines it answers
// on (TCP/IP, serial, pseudo-terminal) and for --headless (headless_run.h).
#include <csignal>
#include <iostream>
#include <string_view>
#include <utility>
#include <vector>

#include <QApplication>

#include "platform/folders.h"
#include "platform/message_port.h"
#include "platform/profile.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/window_program.h"
#include "platform/signals.h"
#include "vexilsim/core/command_line.h"
#include "vexilsim/core/resource_ids.h"
#include "vexilsim/core/sign_clock.h"
#include "vexilsim/core/wire_options.h"
#include "vexilsim/core/wire_station.h"
#include "vexilsim/model/display_catalogue.h"
#include "vexilsim/model/operator_texts.h"
#include "vexilsim/program/headless_run.h"
#include "vexilsim/program/startup.h"
#include "vexilsim/ui/simulator_window.h"

int main(int argc, char** argv) {
    using namespace vexil::sim;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const WireOptions wire = parseWireOptions(args);
    if (!wire.error.empty()) {
        std::cerr << "vexilsim: " << wire.error << "\n\n" << wireUsage();
        return 2;
    }
    if (wire.help) {
        std::cout << wireUsage();
        return 0;
    }
    if (wire.version) {
        std::cout << kSimulatorVersionName << ' ' << VEXIL_VERSION << '\n';
        return 0;
    }
    const CommandLine commandLine = CommandLine::parse(wire.rest);
    if (wire.headless) return runHeadless(commandLine, wire);

    vexil::ProfileFile settings(vexil::folders::vexilsimSettingsFile());
    // A new settings file (or one whose catalogue is empty) gets displays to
    // choose from at once.
    DisplayCatalogue::readOrSeed(settings);
    SignClock signClock;
    SimulatorWindow::Startup startup = readStartup(commandLine, settings);
    startup.clock = &signClock;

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
    const auto app = vexil::startWindowProgram(qtArgc, qtArgv, {"vexilsim", "--headless"});
    QApplication::setQuitOnLastWindowClosed(false);
    vexil::QtEventLoop loop;

    SimulatorWindow window(loop, settings, startup);
    std::string error;
    auto port = vexil::MessagePort::registerClass(
        className, loop, [&window](vexil::PortMessage& m) { return window.handleMessage(std::move(m)); }, &error);
    if (!port) {
        // Another copy took the class meanwhile: it is the one to show.
        if (showRunningCopy(className)) return 0;
        std::cerr << classNotRegisteredText(className, error) << '\n';
        return 1;
    }
    // The lines of a sign on the wire serve beside the message port, on the
    // window's loop.
    auto station = WireStation::open(loop, window.core(), signClock, wire, std::cout, &error);
    if (!station) {
        std::cerr << "vexilsim: " << error << '\n';
        return 1;
    }
    station->sign().setTimeFormatHandler([&window](bool on) { window.core().setTwentyFourHourClock(on); });
    auto signalWatch = vexil::SignalWatch::install(loop, {SIGTERM, SIGINT}, [&window](int) { window.close(); });
    window.show();
    const int code = loop.run();
    station.reset();
    port.reset();
    return code;
}
