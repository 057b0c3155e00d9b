/*
 * Holds the steps that come before the window: reading its start values, handing over to a copy
 * that already runs, and blocking the close signals.
 */
#include "vexilsim/program/startup.h"

#include <algorithm>
#include <csignal>

#include "platform/message_port.h"
#include "vexilsim/model/settings_keys.h"

namespace vexil::sim {

SimulatorWindow::Startup readStartup(const CommandLine& commandLine, const vexil::ProfileFile& settings) {
    SimulatorWindow::Startup startup;
    startup.display = startupDisplay(commandLine, settings.getString(kSettingsSection, kKeyCmdInfo));
    startup.twentyFourHour = settings.getInt(kSettingsSection, kKeyTwentyFourHour, 0) != 0;
    // Clamped as a long before the cast, so 300 becomes 255 and -5 becomes 0.
    startup.zoom = static_cast<int>(std::clamp(settings.getInt(kSettingsSection, kKeyZoom, kDefaultZoom), 0L, 255L));
    return startup;
}

bool showRunningCopy(const std::string& className) {
    if (!vexil::findClass(className)) return false;
    vexil::sendShow(className);
    return true;
}

void blockCloseSignals() {
    // SIG_BLOCK adds this set to the thread's mask, so signals blocked earlier stay blocked.
    sigset_t closeSignals;
    sigemptyset(&closeSignals);
    sigaddset(&closeSignals, SIGTERM);
    sigaddset(&closeSignals, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &closeSignals, nullptr);
}

}  // namespace vexil::sim
