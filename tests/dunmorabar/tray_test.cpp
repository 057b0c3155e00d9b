// The tray icon on a real X server (an Xvfb of its own) with a real
// notification area: trayer, started and stopped by this test by its pid.
// The mouse is xdotool's, so the double-click comes through the X server as
// a user's would.
#include <sstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QRect>
#include <QScreen>
#include <QStyleHints>
#include <gtest/gtest.h>

#include "dunmorabar/core/bar_texts.h"
#include "dunmorabar/ui/bar_window.h"
#include "platform/folders.h"
#include "tests/dunmorabar/bar_fixtures.h"
#include "tests/support/child_process.h"

namespace vexil::dunmorabar {
namespace {

using namespace std::chrono_literals;

/// Lets Qt run until `done` or `limitMs` passed; returns done().
template <typename Done>
bool processUntil(Done done, int limitMs = 10'000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs) QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

TEST(Tray, IconSitsInTheNotificationAreaAndItsDoubleClickShowsTheBar) {
    // The tools, found before PATH is made private.
    const auto trayer = folders::findProgram("trayer");
    const auto xdotool = folders::findProgram("xdotool");
    ASSERT_TRUE(trayer && xdotool) << "trayer and xdotool are needed (scripts/deps.sh test)";
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run on an X server (tests/support/on_own_display.sh)";

    test::PrivateEnvironment env;
    test_support::ChildProcess host(
        *trayer,
        {"--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "32", "--transparent", "false"},
        env.dir() / "trayer.out", env.dir() / "trayer.err");
    static int argc = 1;
    static char name[] = "dunmorabar_tray_tests";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // The X server stamps each click when it takes it; on a loaded machine
    // xdotool's second click may come later than a hand's would.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(2000);
    ASSERT_TRUE(processUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); })) << host.stderrText();

    ProfileFile settings(env.settingsFile());
    std::ostringstream log;
    BarWindow::Options options;
    options.log = &log;
    BarWindow bar(settings, options);
    QSystemTrayIcon* icon = bar.trayIcon();
    ASSERT_NE(icon, nullptr) << log.str();
    EXPECT_EQ(icon->toolTip(), QString::fromUtf8(texts::kTrayTip.data()));
    EXPECT_EQ(icon->contextMenu(), bar.menu());
    EXPECT_EQ(log.str().find("notification area"), std::string::npos) << log.str();
    // Embedded, the icon sits in trayer's panel along the bottom edge.
    const int panelTop = QGuiApplication::primaryScreen()->geometry().bottom() + 1 - 32;
    ASSERT_TRUE(processUntil([icon, panelTop] {
        return icon->geometry().width() > 0 && icon->geometry().y() >= panelTop;
    })) << "the icon was not embedded";
    EXPECT_FALSE(bar.isVisible());
    // The panel sizes itself to its icons after the embedding, which can move
    // the icon once more on a loaded machine: click where it has come to rest.
    QRect resting = icon->geometry();
    QElapsedTimer still;
    still.start();
    ASSERT_TRUE(processUntil([&] {
        if (icon->geometry() != resting) {
            resting = icon->geometry();
            still.restart();
        }
        return still.elapsed() >= 300;
    }));

    const QPoint centre = resting.center();
    test_support::ChildProcess mouse(*xdotool,
                                     {"mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y()),
                                      "click", "--repeat", "2", "--delay", "60", "1"},
                                     env.dir() / "xdotool.out", env.dir() / "xdotool.err");
    ASSERT_EQ(mouse.wait(20s), 0) << mouse.stderrText();
    EXPECT_TRUE(processUntil([&bar] { return bar.isVisible(); }))
        << "the double-click at " << centre.x() << "," << centre.y() << " did not show the bar; the icon is at "
        << icon->geometry().x() << "," << icon->geometry().y() << " " << icon->geometry().width() << "x"
        << icon->geometry().height();

    bar.close();
    EXPECT_FALSE(icon->isVisible());
}

}  // namespace
}  // namespace vexil::dunmorabar
