// The main window bound to a real application object on virtual time, with
// the real message boxes; helpers to find the windows it opens.
#pragma once

#include <cstdlib>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/virtual_loop.h"
#include "tests/support/files.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_doc.h"
#include "txhub/app/txhub_view.h"
#include "txhub/engine/run_host.h"
#include "txhub/jobs/commands.h"
#include "txhub/ui/main_frame.h"
#include "txhub/ui/qt_prompt.h"

namespace vexil::txhub::dialogs_test {

using test_support::fileText;
using test_support::TempDir;
using test_support::writeFile;

inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "txhub_ui_dialogs_tests";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: Qt's own objects must not be torn down by exit handlers.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

/// The visible top-level window of `type` named `name`.
template <typename W>
W* openWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w); found && found->objectName() == name && found->isVisible()) return found;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* found = qobject_cast<W*>(w); found && found->objectName() == name && found->isVisible()) return found;
    return nullptr;
}

inline int countOpen(const char* name) {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible() && w->isWindow()) ++n;
    return n;
}

inline void answer(const char* boxName, QMessageBox::StandardButton which) {
    QMessageBox* box = openWindow<QMessageBox>(boxName);
    ASSERT_NE(box, nullptr) << boxName;
    box->button(which)->click();
    QApplication::processEvents();
}

/// Counts the runs that command 2000 starts; sends nothing.
class CountingRun final : public TransmissionRun {
public:
    int runs = 0;
    void sendJobs() override { ++runs; }
};

class DialogsFixture : public ::testing::Test {
protected:
    DialogsFixture() : qt_(qtApp()), loop(clock), window(loop, false), prompt(&window) {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        hub = std::make_unique<CTxhubApp>(loop, home.path(), config / "txhub.ini", prompt, window);
        hub->setTransmissionRun(&run);
        window.attach(*hub);
        window.show();
    }
    ~DialogsFixture() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &window && w->isVisible()) w->close();
        QApplication::processEvents();
        hub.reset();
    }
    /// Queues a submission through the document, as a hand-over would.
    void submit(const std::string& text) { hub->queueSubmission(text); }
    void trigger(int command) {
        QAction* a = window.action(command);
        ASSERT_NE(a, nullptr) << command;
        a->trigger();
        QApplication::processEvents();
    }

    QApplication& qt_;
    VirtualClock clock;
    VirtualLoop loop;
    TempDir home;
    TempDir config;
    CMainFrame window;
    QtPrompt prompt;
    CountingRun run;
    std::unique_ptr<CTxhubApp> hub;
};

}  // namespace vexil::txhub::dialogs_test
