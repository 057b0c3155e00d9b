// The main window under the offscreen platform, bound to a real application
// object, with the real message boxes.
#include "txhub/ui/main_frame.h"

#include <cstdlib>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "platform/qt/qt_event_loop.h"
#include "tests/txhub/txhub_fixtures.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_view.h"
#include "txhub/jobs/commands.h"
#include "txhub/ui/qt_prompt.h"

namespace vexil::txhub {
namespace {

using test::TempDir;

// The first call builds the process's one QApplication and later calls return the same object,
// since Qt permits only one at a time. The environment variable has to be set before the
// constructor reads it; the final 0 leaves a platform chosen by the caller in place.
QApplication& qtApp() {
    // QApplication keeps a reference to argc and uses argv for its whole life, so these are static
    // rather than locals.
    static int argc = 1;
    static char name[] = "main_frame_test";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: Qt's own objects must not be torn down by exit handlers.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Finds a box by object name, and skips hidden ones so that a box already closed is not taken for
// an open one. Null when none matches.
QMessageBox* openBox(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->objectName() == name && box->isVisible()) return box;
    return nullptr;
}

// The box must have the button `which`. A null box fails the test, but ASSERT_NE returns only from
// this helper, so the caller's next lines still run.
void click(QMessageBox* box, QMessageBox::StandardButton which) {
    ASSERT_NE(box, nullptr);
    box->button(which)->click();
    QApplication::processEvents();
}

class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest() : app_(qtApp()), window(loop, false), prompt(&window) {
        // Built in the body because it takes the prompt and the window by reference, and both must
        // exist first.
        hub = std::make_unique<CTxhubApp>(loop, home.path(), home / "txhub.ini", prompt, window);
        window.attach(*hub);
        window.show();
    }
    ~MainFrameTest() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w)) w->close();
        // The application object goes while the window and the prompt it was given are still
        // alive.
        hub.reset();
    }
    // Members are built in this order: the QApplication must exist before any widget, and the loop
    // before the window that takes it.
    QApplication& app_;
    TempDir home;
    QtEventLoop loop;
    CMainFrame window;
    QtPrompt prompt;
    std::unique_ptr<CTxhubApp> hub;
};

TEST_F(MainFrameTest, FixedWindowWithTheJobListAndTheActiveJobPanel) {
    EXPECT_EQ(window.windowTitle(), "VexilNET Communications Manager");
    EXPECT_EQ(window.objectName(), "BDXCommMgr");
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);

    auto* list = window.findChild<QTreeWidget*>("control1000");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("controlId").toInt(), 1000);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0), "Job #");
    EXPECT_EQ(list->headerItem()->text(1), "Site");
    EXPECT_EQ(list->headerItem()->text(2), "Phone Number");
    for (int id = 1002; id <= 1008; ++id)
        EXPECT_NE(window.findChild<QLabel*>(QStringLiteral("control%1").arg(id)), nullptr) << id;
    EXPECT_EQ(window.control(kCtlStatus)->text(), "Idle");
}

TEST_F(MainFrameTest, TheWindowMirrorsTheModels) {
    CTxhubView& view = hub->view();
    view.jobList().addRow("12\tMain St\t5551234");
    // Tabs separate the three columns, so the trailing one leaves the phone number empty. The
    // single byte E9 must show as U+00E9, which means the text is not read as UTF-8.
    view.jobList().addRow("13\tCaf\xe9\t");
    QTreeWidget* list = window.jobListWidget();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "12");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Main St");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "5551234");
    EXPECT_EQ(list->topLevelItem(1)->text(1), QString::fromUtf8("Caf\u00e9"));

    // Selection is checked in both directions: a row picked in the widget reaches the model, then
    // the model's selectAll reaches the widget.
    list->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(view.jobList().selectedRows(), std::vector<std::size_t>{1});
    view.jobList().selectAll();
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());

    view.panel().setText(kCtlFileName, "run.seq");
    EXPECT_EQ(window.control(kCtlFileName)->text(), "run.seq");
    view.jobList().deleteRow(0);
    EXPECT_EQ(list->topLevelItemCount(), 1);
}

TEST_F(MainFrameTest, ClosingWithJobsAsksAndNoKeepsThem) {
    hub->view().jobList().addRow("12\tMain St\t555");
    window.close();
    // The close is held back while the question is open. It does not block, so the test can look
    // at the pending exit before answering.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(hub->flags().exitPending());
    QMessageBox* box = openBox("yesNoBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Remove Jobs");
    EXPECT_EQ(box->text(), "Are you sure you want to remove the selected jobs from the job list, including the "
                           "current Active Job?");
    click(box, QMessageBox::No);
    EXPECT_FALSE(hub->flags().exitPending());
    EXPECT_EQ(window.jobListWidget()->topLevelItemCount(), 1);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainFrameTest, ClosingWithJobsAndYesWhileIdleRemovesThemAndCloses) {
    hub->view().jobList().addRow("12\tMain St\t555");
    window.close();
    click(openBox("yesNoBox"), QMessageBox::Yes);
    EXPECT_EQ(window.jobListWidget()->topLevelItemCount(), 0);
    // One more pass of events, beyond the one in click, before the window is expected to be gone.
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible()) << "no run will end: the removal completes the exit";
}

TEST_F(MainFrameTest, ErrorBoxForARemovalWithoutSelection) {
    hub->view().jobList().addRow("12\tMain St\t555");
    hub->sendCommand(kCmdConfirmRemove);
    QMessageBox* box = openBox("errorBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "VexilNET Communications Manager Error");
    EXPECT_EQ(box->text(), "No job selected for removal.");
    // With nothing selected the command stops at the error and never reaches the confirmation.
    EXPECT_EQ(openBox("yesNoBox"), nullptr);
}

TEST_F(MainFrameTest, ABurstOfErrorsOpensOneBoxWithCounts) {
    for (int i = 0; i < 2000; ++i) prompt.showError("Job 9 has no job folder; it is not queued.");
    prompt.showError("Another error.");
    int boxes = 0;
    // Counted by hand, as openBox would stop at the first match and hide a second box.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "errorBox" && w->isVisible()) ++boxes;
    EXPECT_EQ(boxes, 1);
    QMessageBox* box = openBox("errorBox");
    ASSERT_NE(box, nullptr);
    // Equal texts share one line with a count, a text shown once has none, and a blank line parts
    // different texts.
    EXPECT_EQ(box->text(), "Job 9 has no job folder; it is not queued. (2000 times)\n\nAnother error.");
    // Once it is closed, the next error opens a box of its own.
    box->close();
    QApplication::processEvents();
    prompt.showError("Later.");
    box = openBox("errorBox");
    ASSERT_NE(box, nullptr);
    // Neither the earlier texts nor their counts carry over.
    EXPECT_EQ(box->text(), "Later.");
}

}  // namespace
}  // namespace vexil::txhub
