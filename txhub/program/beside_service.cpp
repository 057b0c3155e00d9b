#include "txhub/program/beside_service.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "platform/message_port.h"
#include "txhub/jobs/commands.h"
#include "txhub/program/running_copy.h"
#include "txhub/ui/service_window.h"
#include "txhub/web/console_start.h"

namespace vexil::txhub {

namespace {

bool setInEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Asks the copy to stop and waits until its message port is gone.
bool stopRunningCopy() {
    if (!askRunningCopyToStop()) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServiceGoneWaitMs);
    while (findClass(kMainClassName)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

bool displayForServiceWindow() {
    if (setInEnvironment("QT_QPA_PLATFORM") || setInEnvironment("WAYLAND_DISPLAY") || setInEnvironment("DISPLAY"))
        return true;
    std::cerr << "txhub: " << kServiceWindowText
              << " (its messages: journalctl --user -u txhub), and there is no display to say so in.\n";
    return false;
}

bool showServiceWindow() {
    const auto port = runningCopyConsolePort();
    ServiceWindow window(port ? std::optional<std::string>(web::localConsoleUrl(*port)) : std::nullopt,
                         stopRunningCopy);
    window.exec();
    return window.serviceStopped();
}

}  // namespace vexil::txhub
