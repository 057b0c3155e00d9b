// The simulator's window and dialogs in this process, on the offscreen
// platform: sizing and the commands, copy-data and show messages, what is
// painted, what is saved on close, the Change Display dialog's rules and
// the About dialog's credits.
#include <chrono>
#include <future>
#include <thread>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/qt/qt_event_loop.h"
#include "tests/support/files.h"
#include "tests/vexilsim/sim_test_support.h"
#include "vexilsim/model/display_catalogue.h"
#include "vexilsim/ui/about_dialog.h"
#include "vexilsim/ui/change_display_dialog.h"
#include "vexilsim/ui/simulator_window.h"

namespace vexil::sim {
namespace {

using test::textPacket;
using test_support::TempDir;

// Makes the application on the first call and hands the same one to later callers, since Qt allows
// a single instance per process. QApplication keeps references to argc and argv, so both are
// static and outlive it. The instance is never deleted, which keeps its teardown out of static
// destruction.
QApplication& app() {
    static int argc = 1;
    static char name[] = "vexilsim_ui_tests";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QApplication(argc, argv);
    return *instance;
}

// Builds a copy-data message as handleMessage takes it: the code goes into dwData, the bytes into
// data. The tests send packets with 586 and 842, a display line with 330, and 4242 as a code the
// window does not know.
vexil::PortMessage copyData(std::uint64_t code, std::string data) {
    vexil::PortMessage m;
    m.kind = vexil::MessageKind::CopyData;
    m.dwData = code;
    m.data = std::move(data);
    return m;
}

// Member order is part of the set-up. The environment must point into the temporary folder before
// the first app() call, and the loop needs an application. Destruction runs in reverse, and a
// window made in a test body goes before the settings and loop it was given. The application
// outlives the fixture, so later tests get the one made under an earlier environment.
class WindowTest : public ::testing::Test {
protected:
    // Overrides `threaded` whatever the caller passed, so frames advance when a test calls tick().
    // Settings that should affect start-up have to be written before this call.
    std::unique_ptr<SimulatorWindow> makeWindow(SimulatorWindow::Startup startup = {}) {
        startup.threaded = false;  // the tests tick the renderer themselves
        return std::make_unique<SimulatorWindow>(loop, settings, startup);
    }

    test::PrivateEnvironment env;       // before the application is made
    QApplication& application = app();  // before the loop, which needs it
    TempDir dir;
    vexil::ProfileFile settings{dir / "vexilsim.ini"};
    vexil::QtEventLoop loop;
};

TEST_F(WindowTest, ClientAreaIsTheDisplayAtItsZoomAndCannotBeResized) {
    auto w = makeWindow();
    // A dot takes zoom + 1 pixels each way: the default 120 x 24 display at zoom 5 gives 120 * 6 =
    // 720 by 24 * 6 = 144.
    EXPECT_EQ(w->size(), QSize(720, 144));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Vexil Q410"));
    // Nothing was saved beforehand, so start-up itself has written the zoom.
    EXPECT_EQ(settings.getString("Settings", "Zoom"), "5");
    EXPECT_TRUE(w->commandEnabled(Command::MakeLarger));
    EXPECT_TRUE(w->commandEnabled(Command::MakeSmaller));
}

TEST_F(WindowTest, MakeLargerAndSmallerFollowTheScreenAndZoomZero) {
    SimulatorWindow::Startup s;
    s.zoom = 1;
    auto w = makeWindow(s);
    w->runCommand(Command::MakeSmaller);
    EXPECT_EQ(w->core().zoom(), 0);
    EXPECT_FALSE(w->commandEnabled(Command::MakeSmaller));
    w->runCommand(Command::MakeSmaller);  // ignored at zoom 0
    EXPECT_EQ(w->core().zoom(), 0);
    // Zoom 0 is the floor, at one pixel per dot.
    EXPECT_EQ(w->size(), QSize(120, 24));

    // Grow until the screen stops it; then Make Larger is disabled and ignored.
    const ScreenRoom room = w->screenRoom();
    // The bound of 200 ends the loop even if the command never becomes disabled; the next check
    // then fails instead of the test hanging.
    for (int i = 0; i < 200 && w->commandEnabled(Command::MakeLarger); ++i) w->runCommand(Command::MakeLarger);
    EXPECT_FALSE(w->commandEnabled(Command::MakeLarger));
    EXPECT_TRUE(w->core().cannotGrow());
    const int z = w->core().zoom();
    // Pins z as the largest zoom that fits the width: z does, z + 1 does not. In a room 800 wide
    // that is z = 5, as 120 * 6 = 720 fits and 120 * 7 = 840 does not.
    EXPECT_LE(120 * (z + 1), room.width);
    EXPECT_GT(120 * (z + 2), room.width);
    w->runCommand(Command::MakeLarger);
    EXPECT_EQ(w->core().zoom(), z);
    EXPECT_EQ(settings.getString("Settings", "Zoom"), std::to_string(z));
}

TEST_F(WindowTest, CopyDataCodesAnswerTrueAndSwitchTheDisplay) {
    auto w = makeWindow();
    EXPECT_EQ(w->handleMessage(copyData(586, textPacket('A', "HI"))), 1);
    // A string file is accepted but is no text, so the label list below still holds just A.
    EXPECT_EQ(w->handleMessage(copyData(842, test::stringPacket('1', "S"))), 1);
    EXPECT_EQ(w->core().display().textLabels(), (std::vector<std::uint8_t>{'A'}));
    EXPECT_EQ(w->handleMessage(copyData(4242, "x")), 0);

    // The line carries a trailing NUL here, while the close test sends one without; the window
    // must accept both forms.
    EXPECT_EQ(w->handleMessage(copyData(330, std::string("Test,96,16,1,3FFF,3FF,77") + '\0')), 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Test"));
    EXPECT_EQ(w->size(), QSize(96 * 6, 16 * 6));  // same zoom
    EXPECT_EQ(w->core().config().colours, 1);

    // A show message has to bring back a minimized window, not merely report success.
    vexil::PortMessage show;
    show.kind = vexil::MessageKind::Show;
    w->showMinimized();
    EXPECT_EQ(w->handleMessage(show), 1);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
}

// Sends a small text, then one long enough for the background worker, and checks that what arrives
// during the read is answered at once but takes effect after it.
TEST_F(WindowTest, ALargeTextIsAnsweredAtOnceAndMessagesAreAnsweredWhileItIsRead) {
    auto w = makeWindow();
    EXPECT_EQ(w->handleMessage(copyData(586, textPacket('A', "OLD"))), 1);
    // The worker is held before it reads, so the read is surely running
    // while the later messages come.
    std::promise<void> release;
    // The hook captures its own copy of the shared future, so the worker can wait on it
    // independently of this local. If the test returned early, the promise, declared after the
    // window, would be destroyed first, which also ends the wait.
    std::shared_future<void> released = release.get_future().share();
    w->core().setBeforeBackgroundRead([released] { released.wait(); });

    // The text alone has kBackgroundPayloadBytes bytes and the packet framing comes on top, so the
    // payload is above that size. The answer 1 comes while the worker is still held.
    EXPECT_EQ(w->handleMessage(copyData(586, textPacket('B', std::string(kBackgroundPayloadBytes, 'B')))), 1);
    vexil::PortMessage show;
    show.kind = vexil::MessageKind::Show;
    EXPECT_EQ(w->handleMessage(show), 1);
    EXPECT_EQ(w->handleMessage(copyData(4242, "x")), 0);
    // Answered 1 although it cannot be applied yet: the labels below still show the old text, with
    // neither B nor C.
    EXPECT_EQ(w->handleMessage(copyData(842, textPacket('C', "AFTER"))), 1);
    EXPECT_TRUE(w->core().textsPending());
    EXPECT_EQ(w->core().display().textLabels(), (std::vector<std::uint8_t>{'A'}));

    release.set_value();
    // The result reaches the window through the event loop, so events must be processed here;
    // sleeping alone would leave the texts pending. The count limits the wait to 2000 rounds of at
    // least 1 ms.
    for (int i = 0; i < 2000 && w->core().textsPending(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(w->core().textsPending());
    // B, sent with 586, has replaced A; C, sent later with 842, was kept and joins B instead of
    // being overwritten by it.
    EXPECT_EQ(w->core().display().textLabels(), (std::vector<std::uint8_t>{'C', 'B'}));
}

TEST_F(WindowTest, PaintsWhatTheRendererPresents) {
    SimulatorWindow::Startup s;
    s.zoom = 0;
    auto w = makeWindow(s);
    w->show();
    // The literal is split after each hex escape because \x takes as many hex digits as follow:
    // "\x1b0b" would be read as one oversized escape.
    w->handleMessage(copyData(586, textPacket('A', "\x1b"
                                                   "0b"
                                                   "\x1c"
                                                   "2MMMMMMMMMMMMMMMMMM")));
    // No effects thread runs, so frames are stepped here, and the renderer exists only once the
    // window has been made.
    for (int i = 0; i < 3; ++i) w->core().renderer()->tick();
    QApplication::processEvents();  // the queued repaint
    // In RGB32 the alpha byte reads as FF, so a pure green dot compares equal to 0xFF00FF00. At
    // zoom 0 one such pixel is one lit dot.
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == 0xFF00FF00u) ++green;
    EXPECT_GT(green, 50);
}

TEST_F(WindowTest, CommandsWriteTheirSettingsAndCloseSavesPlacementAndDisplay) {
    // Position is read while the window is made, so both values must be in the file first.
    settings.writeString("Settings", "left", "40");
    settings.writeString("Settings", "top", "30");
    auto w = makeWindow();
    EXPECT_EQ(w->pos(), QPoint(40, 30));

    w->runCommand(Command::TwentyFourHourClock);
    EXPECT_TRUE(w->core().twentyFourHourClock());
    // The clock format is held by the core and by the renderer; a change that reached just the
    // first would not show on the sign.
    EXPECT_TRUE(w->core().renderer()->twentyFourHourClock());
    EXPECT_EQ(settings.getString("Settings", "24Hour"), "1");
    w->runCommand(Command::StayOnTop);
    EXPECT_TRUE(w->stayOnTop());
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(settings.getString("Settings", "Topmost"), "1");
    // The same command switches the flag off again, so window flag and saved value must both
    // follow.
    w->runCommand(Command::StayOnTop);
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(settings.getString("Settings", "Topmost"), "0");

    // This display line is what the close must save as cmdInfo, unchanged.
    w->handleMessage(copyData(330, "Test,96,16,1,3FFF,3FF,77"));
    w->move(55, 66);
    w->close();
    EXPECT_EQ(settings.getString("Settings", "left"), "55");
    EXPECT_EQ(settings.getString("Settings", "top"), "66");
    EXPECT_EQ(settings.getString("Settings", "cmdInfo"), "Test,96,16,1,3FFF,3FF,77");
    // Closing also takes the renderer down and asks the loop to quit, so code running after a
    // close must expect a null renderer.
    EXPECT_EQ(w->core().renderer(), nullptr);
    EXPECT_TRUE(loop.quitting());
    // After the close nothing is handled any more.
    EXPECT_EQ(w->handleMessage(copyData(586, "")), 0);
}

TEST_F(WindowTest, GrowingAndPlacementKeepTheWindowOnItsScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A saved position that is usable but would leave part of the window
    // beyond the right edge: restored, then moved back just enough.
    settings.writeString("Settings", "left", std::to_string(area.right() - 100));
    // The top is well inside the area, so a correction may change x alone.
    settings.writeString("Settings", "top", "10");
    SimulatorWindow::Startup s;
    s.zoom = 1;
    auto w = makeWindow(s);
    // Written as left + width because QRect::right() is one less than that. At zoom 1 the window
    // is 240 wide: in an area from 0 to 800 the saved 699 would end at 939, so x becomes 560.
    EXPECT_EQ(w->pos(), QPoint(area.left() + area.width() - w->width(), 10));

    // Each step of Make Larger keeps the whole window on the screen, moving
    // it no further than needed.
    while (w->commandEnabled(Command::MakeLarger)) {
        const QPoint before = w->pos();
        w->runCommand(Command::MakeLarger);
        EXPECT_TRUE(area.contains(w->frameGeometry())) << w->core().zoom();
        // x changes only when the larger window would pass the right edge. From 560 in an 800 wide
        // area, zoom 2 needs 360 pixels, so x drops to 440; a window that still fits keeps its x.
        EXPECT_EQ(w->pos().x(), std::min(before.x(), area.left() + area.width() - w->width())) << w->core().zoom();
    }
    // A position that fits is restored as it was saved.
    settings.writeString("Settings", "left", "40");
    settings.writeString("Settings", "top", "30");
    auto again = makeWindow(s);
    EXPECT_EQ(again->pos(), QPoint(40, 30));
}

// One unusable coordinate discards the pair: the top of 30 is valid, yet the window is centred
// both ways. The tolerance of 2 absorbs integer halving.
TEST_F(WindowTest, ABadSavedPositionCentresTheWindow) {
    settings.writeString("Settings", "left", "-1");
    settings.writeString("Settings", "top", "30");
    auto w = makeWindow();
    const QRect area = w->screen()->availableGeometry();
    EXPECT_NEAR(w->frameGeometry().center().x(), area.center().x(), 2);
    EXPECT_NEAR(w->frameGeometry().center().y(), area.center().y(), 2);
}

// Runs the dialog inside the command through a hook, without a modal loop, and sends its result
// back as a 330 message, so the switch takes the same path as one asked for by another program.
TEST_F(WindowTest, ChangeDisplayHandsTheChosenDisplayToTheSwitch) {
    settings.writeString("Displays", "D001", "Vexil Q410,120,24,3,3FFF,3FF,77");
    settings.writeString("Displays", "D002", "Custom full matrix,0,0,3,3FFF,7FF,77");
    auto w = makeWindow();
    bool ran = false;
    w->changeDisplayHook = [&] {
        ran = true;
        ChangeDisplayDialog dialog(settings, w->core().config());
        EXPECT_EQ(dialog.list()->currentRow(), 0);  // the current display
        dialog.list()->setCurrentRow(1);
        // D002 has 0 for columns and rows, which leaves the size to the user; these fields supply
        // it.
        dialog.firstField()->setValue(160);
        dialog.secondField()->setValue(32);
        dialog.tryAccept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The name is built from the chosen size and colour count, while the last three values
        // come unchanged from D002.
        EXPECT_EQ(dialog.resultText(), "VexilVision FM160x32-3,160,32,3,3FFF,7FF,77");
        w->handleMessage(copyData(330, dialog.resultText()));
    };
    w->runCommand(Command::ChangeDisplay);
    EXPECT_TRUE(ran);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("VexilVision FM160x32-3"));
    // The chosen display was added under the next free number, beside the entry it was made from.
    EXPECT_EQ(settings.getString("Displays", "D003"), "VexilVision FM160x32-3,160,32,3,3FFF,7FF,77");
    EXPECT_EQ(settings.getString("Settings", "ExtendedMem"), "1");
}

class DialogTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the private environment is in place even
    // when this call makes the application.
    DialogTest() { app(); }
    test::PrivateEnvironment env;
    TempDir dir;
    vexil::ProfileFile settings{dir / "vexilsim.ini"};
};

TEST_F(DialogTest, AFreshSettingsFileOffersTheStarterDisplays) {
    ChangeDisplayDialog dialog(settings, defaultDisplayConfig());
    ASSERT_EQ(dialog.list()->count(), static_cast<int>(starterDisplays().size()));
    EXPECT_EQ(dialog.list()->currentRow(), 0);  // the current (default) display
    EXPECT_EQ(dialog.list()->item(0)->text(), QStringLiteral("Vexil Q410"));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    // Opening the dialog writes the starter displays to the file; it does not merely list them.
    EXPECT_EQ(settings.getString("Displays", "D001"), "Vexil Q410,120,24,3,3FFF,3FF,77");
}

TEST_F(DialogTest, ACatalogueThatCannotBeWrittenStaysEmptyAndDisablesOk) {
    test_support::writeFile(dir / "file", "x");
    // The parent of this path is a regular file, so creating the settings file fails whatever
    // rights the user running the test has.
    vexil::ProfileFile unwritable(dir / "file" / "vexilsim.ini");
    ChangeDisplayDialog dialog(unwritable, defaultDisplayConfig());
    EXPECT_EQ(dialog.list()->count(), 0);
    EXPECT_FALSE(dialog.okButton()->isEnabled());
}

// Walks the kinds of catalogue entry: a positive size is fixed and locks the controls, 0 columns
// lets the user choose dots, and -1 lets the user choose characters.
TEST_F(DialogTest, SelectionSetsLabelsRangesAndEnabledControls) {
    settings.writeString("Displays", "D001", "Fixed,96,16,1,3FFF,3FF,77");
    settings.writeString("Displays", "D002", "FM,0,0,3,3FFF,3FF,77");
    settings.writeString("Displays", "D003", "CM,-1,0,1,3FFF,3FF,7");
    settings.writeString("Displays", "D004", "Eights,192,64,8,3FFF,3FF,77");
    // Its last three values differ from D003, so a match on the whole line would miss it.
    const DisplayConfig current{"CM", -1, 0, 1, 0, 0, 0};
    ChangeDisplayDialog dialog(settings, current);
    EXPECT_EQ(dialog.list()->currentRow(), 2);  // by name

    // Expected state for one row. `colour` is the button that must be checked, and a `lower1` of 0
    // means the ranges are not tested, as for the fixed sizes.
    struct Case {
        int row;
        const char* label;
        QString first, second;
        bool enabled;
        QRadioButton* colour;
        int lower1, upper1, lower2, upper2;
    };
    const Case cases[] = {
        {0, "Columns:", "96", "16", false, dialog.single(), 0, 0, 0, 0},
        {1, "Columns:", "0", "0", true, dialog.three(), 32, 640, 16, 480},
        {2, "Chars:", "", "", true, dialog.single(), 8, 104, 2, 60},
        {3, "Columns:", "192", "64", false, dialog.eight(), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        dialog.list()->setCurrentRow(c.row);
        EXPECT_EQ(dialog.firstLabel()->text(), QString::fromLatin1(c.label)) << c.row;
        EXPECT_EQ(dialog.firstField()->text(), c.first) << c.row;
        if (c.row != 2) {
            EXPECT_EQ(dialog.secondField()->text(), c.second) << c.row;
        }
        EXPECT_EQ(dialog.firstField()->isEnabled(), c.enabled) << c.row;
        EXPECT_EQ(dialog.single()->isEnabled(), c.enabled) << c.row;
        EXPECT_EQ(dialog.three()->isEnabled(), c.enabled) << c.row;
        // Eight colours can be shown as the state of a fixed display but not picked, even where
        // the other two buttons are enabled.
        EXPECT_FALSE(dialog.eight()->isEnabled()) << c.row;
        EXPECT_TRUE(c.colour->isChecked()) << c.row;
        if (c.lower1) {
            EXPECT_EQ(dialog.firstField()->lower(), c.lower1) << c.row;
            EXPECT_EQ(dialog.firstField()->upper(), c.upper1) << c.row;
            EXPECT_EQ(dialog.secondField()->lower(), c.lower2) << c.row;
            EXPECT_EQ(dialog.secondField()->upper(), c.upper2) << c.row;
        }
    }
    // The spins step in multiples of their lower limit.
    dialog.list()->setCurrentRow(2);
    // 20 is no multiple of 8, so one step up goes to the next multiple, 24, not to 28. Two steps
    // down from there give 8, the lower limit.
    dialog.firstField()->setValue(20);
    dialog.firstField()->stepBy(1);
    EXPECT_EQ(dialog.firstField()->value(), 24);
    dialog.firstField()->stepBy(-2);
    EXPECT_EQ(dialog.firstField()->value(), 8);
}

TEST_F(DialogTest, ARefusedSizeShowsTheMessageAndKeepsTheDialogOpen) {
    settings.writeString("Displays", "D001", "FM,0,0,3,3FFF,3FF,77");
    settings.writeString("Displays", "D002", "CM,-1,0,3,3FFF,3FF,7");
    ChangeDisplayDialog dialog(settings, defaultDisplayConfig());
    std::vector<QString> warnings;
    // Collects the messages in place of a message box, which would wait for a user.
    dialog.warn = [&](const QString& text) { warnings.push_back(text); };

    // 48 lies within 32 to 640 but is no multiple of 32. The field takes it as it is; tryAccept is
    // what refuses it.
    dialog.firstField()->setValue(48);
    dialog.secondField()->setValue(16);
    dialog.tryAccept();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(
        warnings[0].startsWith(QStringLiteral("Columns must be between 32 and 640 in increments of 32.\nRows")));
    // A result of 0 is also QDialog::Rejected, so the empty resultText is checked as well.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.resultText().empty());

    dialog.list()->setCurrentRow(1);
    dialog.firstField()->setValue(16);
    // 16 characters are allowed but 62 lines exceed the limit of 60.
    dialog.secondField()->setValue(62);
    dialog.tryAccept();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_TRUE(warnings[1].startsWith(QStringLiteral("Chars must be between 8 and 104")));

    dialog.secondField()->setValue(2);
    dialog.single()->setChecked(true);
    // The same dialog accepts after two refusals, so a refusal must leave it usable.
    dialog.tryAccept();
    EXPECT_EQ(warnings.size(), 2u);
    // The name keeps characters and lines, but the stored size is in dots: 16 * 6 = 96 columns and
    // 2 * 8 = 16 rows.
    EXPECT_EQ(dialog.resultText(), "VexilVision CM16x2-1,96,16,1,3FFF,3FF,7");
    EXPECT_EQ(settings.getString("Displays", "D003"), "VexilVision CM16x2-1,96,16,1,3FFF,3FF,7");
}

TEST_F(DialogTest, AboutShowsTheBuildVersionAndHidesTheCredits) {
    AboutDialog about;
    const VersionStrings v = versionStrings();
    EXPECT_FALSE(v.fileVersion.empty());
    EXPECT_EQ(about.control(1002)->text().toStdString(), std::string(v.fileVersion));
    EXPECT_EQ(about.control(1000)->text().toStdString(), std::string(v.fileDescription));
    // The product's lines, not how the binary was built.
    EXPECT_EQ(about.control(1003)->text().toStdString(), std::string(v.specialBuild));
    for (const char* buildWord : {"RelWithDebInfo", "Release", "Debug", "build for", "sanitizer"})
        EXPECT_EQ(std::string(v.specialBuild).find(buildWord), std::string::npos) << v.specialBuild;
    const QString notice = about.control(1001)->text();
    // The argument decides whether the notice gives way to the credits: 3000 leaves it alone,
    // 10500 replaces it, so the limit lies between them.
    about.pressReleased(3000);
    EXPECT_EQ(about.control(1001)->text(), notice);
    about.pressReleased(10500);
    EXPECT_EQ(about.control(1001)->text().toStdString(), std::string(kCreditsLine));
}

}  // namespace
}  // namespace vexil::sim
