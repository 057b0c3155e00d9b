// errorbox: tells the operator that a job could not be sent and that the
// Error Log (Alt+E) of the Communications Manager resubmits it. A desktop
// notification through the session bus when a notification service takes
// it (then errorbox ends at once); else a small window until OK.
#include <cstdlib>
#include <iostream>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>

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

}  // namespace

int main(int argc, char** argv) {
    switch (startOf(argc, argv)) {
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
    if (notifyDesktop(QDBusConnection::sessionBus(), &detail) == Delivery::Shown) return 0;
    if (!windows) {
        std::cerr << kNowhereText << '\n';
        return 1;
    }
    std::cerr << "errorbox: no desktop notification (" << detail.toStdString() << "); showing a window\n";
    NoticeWindow window;
    window.show();
    window.raise();
    window.activateWindow();
    QObject::connect(&window, &QDialog::finished, app.get(), &QCoreApplication::quit);
    return app->exec();
}
