// The frame's commands as the operator uses them: the menu with its
// accelerators and prompts, the tool bar, View, Remove and Exit, the status
// bar's port and failure, About and the help.
#include <filesystem>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <gmock/gmock.h>

#include "dialogs_fixture.h"
#include "tests/support/scoped_env.h"
#include "txhub/ui/about_dialog.h"

namespace vexil::txhub::dialogs_test {
namespace {

// Runs the main window's commands by menu action, key press or direct trigger and checks the
// dialogs, job list and status bar that result. Jobs come in two steps: job creates the files in
// the job's folder, then submit queues them by a command line naming the same number and a
// location from locbook.ini. Dialogs are looked up by object name and their values by control
// number. Run and exit work posted to the loop happens only when a test dispatches it, so the
// order of triggers, answers and dispatches matters.
class FrameTest : public DialogsFixture {
protected:
    // Two locations with different links: Shop has only serial settings, while Pager has TCPIP on,
    // with a port and packet values. The job view test depends on this difference for its N/A
    // fields and its time estimate.
    FrameTest() {
        writeFile(home / "locbook.ini",
                  "[Shop]\r\nPort=COM2\r\nBaud Rate=9600\r\nData Format=8N1\r\n"
                  "[Pager]\r\nPort=COM3\r\nBaud Rate=1200\r\nWireless=1\r\nTCPIP=1\r\nIPPort=3001\r\n"
                  "PacketSize=150\r\nPacketDelay=3\r\n");
    }
    // Only names and sizes matter, as the content is filler; the sizes show up in the job view and
    // feed its estimated time.
    void job(int number, const std::vector<std::pair<std::string, std::size_t>>& files) {
        for (const auto& [name, size] : files) writeFile(home / std::to_string(number) / name, std::string(size, 'x'));
    }
    // Takes row positions, not job numbers, and replaces the earlier selection.
    void select(std::initializer_list<int> rows) {
        QTreeWidget* list = window.jobListWidget();
        list->clearSelection();
        for (int r : rows) list->topLevelItem(r)->setSelected(true);
    }
    QString valueOf(QWidget* w, int id) {
        auto* label = w->findChild<QLabel*>(QStringLiteral("control%1").arg(id));
        return label ? label->text() : QStringLiteral("<none>");
    }
};

TEST_F(FrameTest, MenuItemsCarryTheirAcceleratorsPromptsAndNames) {
    // Empty keys mean that no shortcut is expected; a null prompt means that the status tip is not
    // checked.
    struct Item {
        int id;
        const char* text;
        const char* keys;
        const char* prompt;
    };
    const Item items[] = {
        {32772, "&View", "Alt+V", "View selected job from Job List"},
        {32771, "&Remove", "Alt+R", "Remove selected job from Job List"},
        {32773, "View &Log", "Alt+L", "View selected Transmission Log file"},
        {32774, "&Error Log", "Alt+E", "View Error Log"},
        {32775, "&Set Options", "Alt+S", "Set Program Options"},
        {57665, "E&xit", "", nullptr},
        {32776, "&Contents", "F1", "Display help contents"},
        {57664, "&About Communications Manager", "", nullptr},
    };
    for (const Item& item : items) {
        QAction* a = window.action(item.id);
        ASSERT_NE(a, nullptr) << item.id;
        EXPECT_EQ(a->text(), item.text);
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(item.keys))) << item.text;
        if (item.prompt) {
            EXPECT_EQ(a->statusTip(), item.prompt);
        }
        // The ampersand marks the mnemonic in menu text and must not get into the name given to
        // assistive tools.
        EXPECT_FALSE(a->property("accessibleName").toString().contains(QLatin1Char('&')));
    }
    auto* menuBar = window.findChild<QMenuBar*>("menu128");
    ASSERT_NE(menuBar, nullptr);
    ASSERT_EQ(menuBar->actions().size(), 2);
    EXPECT_EQ(menuBar->actions()[0]->text(), "&File");
    EXPECT_EQ(menuBar->actions()[1]->text(), "&Help");
    EXPECT_EQ(window.action(32771)->toolTip(), "Remove Job");
    EXPECT_EQ(window.action(32772)->toolTip(), "View Job");

    auto* tools = window.findChild<QToolBar*>("toolBar128");
    ASSERT_NE(tools, nullptr);
    QStringList order;
    // Separators become bars, so one string comparison covers the buttons, their order and the
    // grouping.
    for (QAction* a : tools->actions()) order << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(order.join(' '), "command32772 | command32771 | command57664");
    for (int id : {32772, 32771, 57664}) {
        const QIcon icon = window.action(id)->icon();
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes().size(), 2) << "drawn for 1x and 2x";
    }
    EXPECT_EQ(window.jobListWidget()->accessibleName(), "Present Job List");
}

TEST_F(FrameTest, TheAcceleratorsReachTheirCommands) {
    // Qt delivers shortcuts to the active window, and a dialog opened by the previous key may have
    // taken the activation, so the frame is activated again before each key.
    auto press = [this](Qt::Key key, Qt::KeyboardModifiers mods) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, key, mods);
        QApplication::processEvents();
    };
    press(Qt::Key_V, Qt::AltModifier);
    QMessageBox* box = openWindow<QMessageBox>("errorBox");
    ASSERT_NE(box, nullptr) << "Alt+V with no selection";
    EXPECT_EQ(box->text(), "No job selected for viewing.");
    // Closed before the next key, because the next command answers with a box of the same object
    // name.
    box->close();
    press(Qt::Key_R, Qt::AltModifier);
    box = openWindow<QMessageBox>("errorBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "No job selected for removal.");
    box->close();
    press(Qt::Key_E, Qt::AltModifier);
    QDialog* errorLog = openWindow<QDialog>("errorLog");
    ASSERT_NE(errorLog, nullptr);
    errorLog->close();
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_NE(openWindow<QDialog>("options"), nullptr);
}

TEST_F(FrameTest, ViewWithNoneOneAndTwoLinesSelected) {
    job(12, {{"config.tbl", 4800}, {"m.ezt", 4800}});
    // These 400 bytes are behind the estimate worked out below. The divisions drop fractions: 4000
    // / 1200 counts 3, and 400 / 150 + 1 counts 2 + 1 = 3, multiplied by the location's
    // PacketDelay of 3 to give 9.
    job(13, {{"m.ezt", 400}});
    submit("12 \"Main St\" \"Shop\" \"+44 20 7946 0958\" 1 14 17 0");
    // The two escapes are the UTF-8 bytes of é. The space after them also ends the hex escape; a
    // hex digit there would be read as part of it.
    submit("13 \"Caf\xc3\xa9 Pager\" \"Pager\" \"10.0.0.9\" 0 8 8 0");

    trigger(kCmdViewJob);
    QMessageBox* box = openWindow<QMessageBox>("errorBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "No job selected for viewing.");
    box->close();

    // Two rows get a different refusal from none, and no job view opens for either of them.
    select({0, 1});
    trigger(kCmdViewJob);
    box = openWindow<QMessageBox>("errorBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Only one job can be selected for viewing.");
    box->close();
    EXPECT_EQ(countOpen("jobView"), 0);

    select({0});
    trigger(kCmdViewJob);
    QDialog* view = openWindow<QDialog>("jobView");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isModal());
    EXPECT_EQ(view->windowTitle(), "Job # 12");
    EXPECT_EQ(valueOf(view, 1004), "Main St");
    EXPECT_EQ(valueOf(view, 1005), "+44 20 7946 0958");
    EXPECT_EQ(valueOf(view, 1006), "COM2");
    EXPECT_EQ(valueOf(view, 1007), "9600");
    EXPECT_EQ(valueOf(view, 1008), "8");
    EXPECT_EQ(valueOf(view, 1009), "None");
    // Shop has no TCPIP setting, so the address and the port read N/A here; for Pager the same two
    // fields are filled.
    EXPECT_EQ(valueOf(view, 1058), "N/A");
    EXPECT_EQ(valueOf(view, 1057), "N/A");
    // The 14 of the submission line is shown on the 12-hour clock, as 2 PM.
    EXPECT_EQ(valueOf(view, 1023), "Will Send At: 2 PM");
    EXPECT_EQ(valueOf(view, 1010), "0:00:12");
    auto* files = view->findChild<QTreeWidget*>("control1003");
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->topLevelItemCount(), 2);
    EXPECT_EQ(files->topLevelItem(0)->text(0), "config.tbl");
    EXPECT_EQ(files->topLevelItem(0)->text(1), "4800");
    view->close();

    select({1});
    trigger(kCmdViewJob);
    view = openWindow<QDialog>("jobView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(valueOf(view, 1004), QString::fromUtf8("Caf\u00e9 Pager")) << "UTF-8 from the submission";
    // The address comes from the submission line, while the port below comes from the location's
    // IPPort.
    EXPECT_EQ(valueOf(view, 1058), "10.0.0.9");
    EXPECT_EQ(valueOf(view, 1057), "3001");
    EXPECT_EQ(valueOf(view, 1023), "") << "equal hours";
    // 4000 / 1200 = 3, (400 / 150 + 1) * 3 = 9, + 3.
    EXPECT_EQ(valueOf(view, 1010), "0:00:15");
    EXPECT_EQ(window.jobListWidget()->topLevelItem(1)->text(1), QString::fromUtf8("Caf\u00e9 Pager"));
}

TEST_F(FrameTest, RemoveOfTheTopLineWhileItsJobIsActive) {
    job(12, {{"m.ezt", 10}});
    job(13, {{"m.ezt", 10}});
    submit("12 \"Main St\" \"Shop\" \"555\" 0 0 0 0");
    submit("13 \"High St\" \"Shop\" \"556\" 0 0 0 0");
    // The run is sending job 12.
    hub->flags().runStarts();
    // The record due next must be the head of the queue, job 12's. Otherwise row 0 would not be
    // the active job that the questions below depend on.
    ASSERT_EQ(hub->view().nextDueRecord(), hub->doc().queue().front().get());

    // Row 1 is waiting, not being sent, so the question leaves out the active job.
    select({1});
    trigger(kCmdConfirmRemove);
    QMessageBox* box = openWindow<QMessageBox>("yesNoBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Are you sure you want to remove the selected jobs from the job list?");
    answer("yesNoBox", QMessageBox::No);
    EXPECT_EQ(window.jobListWidget()->topLevelItemCount(), 2);

    // With the active job in the selection the question gains its last clause, and No must not
    // request a termination.
    select({0});
    trigger(kCmdConfirmRemove);
    box = openWindow<QMessageBox>("yesNoBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Remove Jobs");
    EXPECT_EQ(box->text(), "Are you sure you want to remove the selected jobs from the job list, including the "
                           "current Active Job?");
    answer("yesNoBox", QMessageBox::No);
    EXPECT_FALSE(hub->view().terminateRequested());

    // No new selection is made: row 0 is still selected after the No.
    trigger(kCmdConfirmRemove);
    answer("yesNoBox", QMessageBox::Yes);
    EXPECT_TRUE(hub->view().terminateRequested()) << "the active job is only marked";
    EXPECT_EQ(window.control(kCtlStatus)->text(), "Terminating . . .");
    EXPECT_EQ(window.jobListWidget()->topLevelItemCount(), 2) << "the run removes its line";
    // No real run is going on to finish the job, so the test ends it by hand: the view goes idle,
    // then runEnds pairs with the runStarts above.
    hub->view().goIdle();
    hub->flags().runEnds();
}

TEST_F(FrameTest, ExitWithQueuedJobsAsksAndYesRemovesThemAndCloses) {
    job(12, {{"m.ezt", 10}});
    job(13, {{"m.ezt", 10}});
    submit("12 \"Main St\" \"Shop\" \"555\" 0 20 21 0");
    submit("13 \"High St\" \"Shop\" \"556\" 0 20 21 0");
    loop.dispatchPending();  // the runs the submissions posted end: no run is left to complete an exit
    // One run for each submission.
    ASSERT_EQ(run.runs, 2);
    trigger(kCmdAppExit);
    // The question does not block the test: trigger returns while it is open, and the window has
    // to stay until it is answered.
    EXPECT_TRUE(window.isVisible());
    answer("yesNoBox", QMessageBox::No);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.jobListWidget()->topLevelItemCount(), 2);
    // After No the exit is dropped altogether; a flag left pending could close the window at the
    // end of some later run.
    EXPECT_FALSE(hub->flags().exitPending());

    trigger(kCmdAppExit);
    // Exit selects every line itself before it asks, so the user sees what Yes will remove.
    EXPECT_EQ(window.jobListWidget()->selectedItems().size(), 2);
    answer("yesNoBox", QMessageBox::Yes);
    EXPECT_TRUE(hub->doc().empty());
    // The list is empty right after Yes, but the window closes only once the posted work has been
    // dispatched.
    loop.dispatchPending();
    EXPECT_FALSE(window.isVisible()) << "idle: the exit completes at once";
    EXPECT_FALSE(std::filesystem::exists(home / "12"));
}

TEST_F(FrameTest, TheStatusBarShowsThePortInUseAndTheWindowReleasesItAtExit) {
    auto* link = window.findChild<QLabel*>("linkInUse");
    ASSERT_NE(link, nullptr);
    // Both loans count into the same variable. The first is taken back without calling its release
    // and the second is still out at close, so the total must be 1; releasing on both paths would
    // give 2.
    int released = 0;
    window.lendLink("COM2", [&] { ++released; });
    EXPECT_EQ(link->text(), "COM2 in use");
    window.takeBackLink();
    EXPECT_EQ(link->text(), "");
    window.lendLink("LPT1", [&] { ++released; });
    const QString failure = "Job 21 to Main St could not be sent; see the Error Log (Alt+E).";
    window.showFailure(failure.toStdString());
    QApplication::processEvents();
    auto* shown = window.findChild<QLabel*>("lastFailure");
    EXPECT_EQ(shown->text(), failure);
    EXPECT_GE(shown->contentsRect().width(), shown->fontMetrics().horizontalAdvance(failure)) << "shown whole";
    EXPECT_EQ(window.statusBar()->currentMessage(), "") << "no message covers it";
    // With no jobs queued, closing asks nothing, so the window is gone when the call returns.
    window.close();  // an empty list: the window closes
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(released, 1);
}

TEST_F(FrameTest, StatusValuesThatDoNotFitAreCutWithTheWholeValueAsTip) {
    hub->view().panel().setText(kCtlStatus, "Dialing +44 20 7946 0958 . . .");
    QLabel* status = window.control(kCtlStatus);
    EXPECT_EQ(status->text(), "Dialing +44 20 7946 0958 . . .");
    EXPECT_GE(status->contentsRect().width(), status->fontMetrics().horizontalAdvance(status->text()))
        << "the longest status fits";
    EXPECT_EQ(status->toolTip(), "");
    // 120 wide letters cannot fit the label, so the value is cut and the tip carries it whole. The
    // status above fits, and its tip stays empty.
    const std::string longName(120, 'W');
    hub->view().panel().setText(kCtlFileName, longName);
    EXPECT_EQ(window.control(kCtlFileName)->toolTip(), QString::fromStdString(longName));
    // Equal minimum and maximum sizes fix the window, so a user cannot widen it to read a cut
    // value; the tip is the way to see it.
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable";
}

TEST_F(FrameTest, AboutShowsTheProductAndTheBuildsVersion) {
    trigger(kCmdAbout);
    QDialog* about = openWindow<QDialog>("about");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About VexilNET Communications Manager");
    EXPECT_EQ(about->findChild<QLabel*>("aboutProduct")->text(), "VexilNET Communications Manager Version 2.0");
    EXPECT_EQ(about->findChild<QLabel*>("aboutBuild")->text(), QStringLiteral("Build ") + buildVersion());
    // The check above compares the label with buildVersion itself and would pass even for the
    // placeholder, so that is ruled out separately.
    EXPECT_STRNE(buildVersion(), "unknown");
    const QLabel* icon = nullptr;
    for (const QLabel* l : about->findChildren<QLabel*>())
        if (l->accessibleName() == "Communications Manager icon") icon = l;
    ASSERT_NE(icon, nullptr);
    // The device-independent size divides by the pixel ratio: a 64-pixel picture drawn for a ratio
    // of 2 counts as 32.
    EXPECT_EQ(icon->pixmap().deviceIndependentSize().toSize(), QSize(32, 32)) << "the 32-pixel picture, at its size";
}

TEST_F(FrameTest, HelpContentsOpenTheHelpThroughTheDesktopsUrlOpener) {
    TempDir bin;
    const auto record = bin / "opened.txt";
    writeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() + "'\n");
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    test_support::ScopedEnv env;
    env.set("PATH", bin.path().string() + ":/usr/bin:/bin");
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    // The opener is a separate process, so its output is waited for, up to 5 seconds. Waiting for
    // the newline, which is written last, avoids reading half an address.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileText(record).find('\n') != std::string::npos; }, 5000));
    const std::string url = fileText(record);
    EXPECT_THAT(url, ::testing::StartsWith("file:///"));
    EXPECT_THAT(url, ::testing::EndsWith("/help/index.html\n"));
    EXPECT_EQ(openWindow<QMessageBox>("errorBox"), nullptr);

    // PATH now names a directory that was never created, so no opener can be found and the command
    // has to report it.
    env.set("PATH", bin.path().string() + "/none");
    trigger(kCmdHelpContents);
    QMessageBox* box = openWindow<QMessageBox>("errorBox");
    ASSERT_NE(box, nullptr);
    EXPECT_THAT(box->text().toStdString(), ::testing::HasSubstr("could not be opened"));
}

}  // namespace
}  // namespace vexil::txhub::dialogs_test
