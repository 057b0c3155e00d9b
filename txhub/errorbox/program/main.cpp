// errorbox: tells the operator that a job could not be sent and that the
// Error Log (Alt+E) of the Communications Manager resubmits it. A desktop
// notification through the session bus when a notification service takes
// it (then errorbox ends at once); else a small window until OK. One window
// at a time: a start that finds the window of an earlier one hands its job
// to it over the window's message port and ends.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>

#include "platform/message_port.h"
#include "platform/qt/qt_event_loop.h"
#include "txhub/errorbox/notice.h"
#include "txhub/errorbox/ui/desktop_notice.h"
#include "txhub/errorbox/ui/notice_window.h"

namespace {

using namespace vexil::errorbox;

// A window can be shown: a display, or a platform named by QT_QPA_PLATFORM.
bool haveDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// Hands the job to the window of an earlier start; true once it lists it.
bool handOver(const std::optional<FailedJob>& job) {
    return vexil::sendCopyData(kWindowClass, 0, kHandOverCode, handOverData(job), kHandOverReplyMs) == 1;
}

// What the window's port does with a later start's job, or a show request.
std::int64_t takeMessage(NoticeWindow& window, const vexil::PortMessage& message) {
    if (message.kind == vexil::MessageKind::CopyData) {
        if (message.dwData != kHandOverCode) return 0;
        const std::optional<FailedJob> job = jobOfHandOver(message.data);
        if (!job && !message.data.empty()) return 0;
        if (job) window.addJob(*job);
    }
    window.present();
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const Request request = requestOf(argc, argv);
    switch (request.start) {
    case Start::Usage: std::cout << kUsageText; return 0;
    case Start::Version: std::cout << kVersionName << ' ' << ERRORBOX_VERSION << '\n'; return 0;
    case Start::Wrong: std::cerr << kUsageText; return 2;
    case Start::Show: break;
    }
    // Qt sees the program name only.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    const bool windows = haveDisplay();
    std::unique_ptr<QCoreApplication> app;
    if (windows) app = std::make_unique<QApplication>(qtArgc, qtArgv);
    else app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);

    QString detail;
    if (notifyDesktop(QDBusConnection::sessionBus(), request.job, &detail) == Delivery::Shown) return 0;
    if (!windows) {
        if (request.job) std::cerr << "errorbox: " << jobLine(*request.job) << '\n';
        std::cerr << kNowhereText << '\n';
        return 1;
    }
    std::cerr << "errorbox: no desktop notification (" << detail.toStdString() << "); ";
    if (handOver(request.job)) {
        std::cerr << "handed to the notice window already shown\n";
        return 0;
    }
    vexil::QtEventLoop loop;
    NoticeWindow window;
    std::string error;
    auto port = vexil::MessagePort::registerClass(
        kWindowClass, loop, [&window](const vexil::PortMessage& message) { return takeMessage(window, message); },
        &error, kMaxHandOver);
    // Another start may have shown its window since this one looked.
    if (!port && handOver(request.job)) {
        std::cerr << "handed to the notice window already shown\n";
        return 0;
    }
    std::cerr << "showing a window\n";
    if (!port) std::cerr << "errorbox: " << error << "; later jobs get windows of their own\n";
    if (request.job) window.addJob(*request.job);
    window.present();
    // The port goes first: a job handed over from now on finds no window
    // that is closing, and its start shows one of its own.
    QObject::connect(&window, &QDialog::finished, app.get(), [&port, &loop] {
        port.reset();
        loop.quit(0);
    });
    return loop.run();
}
