// See window_program.h. The X11 class of Qt's windows is the application's
// name, and the Wayland app id its desktop file name: both are set to the
// application id. Window titles do not use the application name (only an
// application display name, which stays unset).
#include "platform/qt/window_program.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace vexil {

namespace {

WindowProgram startingProgram;
QtMessageHandler qtHandler = nullptr;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Only the application object's construction runs under this
        // handler: a fatal message there means no platform came up.
        std::cerr << noDisplayText(startingProgram) << std::endl;
        std::_Exit(1);
    }
    if (qtHandler) qtHandler(type, context, text);
}

}  // namespace

std::string applicationId(std::string_view program) { return VEXIL_APP_ID_PREFIX + std::string(program); }

std::string noDisplayText(const WindowProgram& program) {
    std::string text(program.program);
    text += ": no display found: neither an X server (DISPLAY) nor a Wayland compositor (WAYLAND_DISPLAY) could be "
            "reached";
    if (!program.headlessOption.empty()) {
        text += "; to run without a window, start ";
        text += program.program;
        text += ' ';
        text += program.headlessOption;
    }
    return text;
}

std::unique_ptr<QApplication> startWindowProgram(int& argc, char** argv, const WindowProgram& program) {
    const QString id = QString::fromStdString(applicationId(program.program));
    // Set before the object exists: the platform reads them when it starts.
    QApplication::setApplicationName(id);
    QApplication::setDesktopFileName(id);
    startingProgram = program;
    qtHandler = qInstallMessageHandler(onQtMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(qtHandler);
    return app;
}

}  // namespace vexil
