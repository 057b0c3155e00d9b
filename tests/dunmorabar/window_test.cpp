// The bar's window in this process, on the offscreen platform: its layout in
// twips, the outline, a pressed button, the menu and Always on Top,
// dragging, skins, the real question and file dialogs, and what closing
// saves.
#include <chrono>
#include <functional>
#include <sstream>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>

#include "dunmorabar/core/bar_keys.h"
#include "dunmorabar/core/bar_texts.h"
#include "dunmorabar/core/geometry.h"
#include "dunmorabar/ui/bar_window.h"
#include "dunmorabar/ui/picture_button.h"
#include "dunmorabar/ui/qt_dialogs.h"
#include "tests/dunmorabar/bar_fixtures.h"
#include "tests/support/fifo_guard.h"

namespace vexil::dunmorabar {
namespace {

using test::waitForRecord;
using test::writeRecorder;

// Drives a real BarWindow with simulated mouse events and checks its layout, outline, menu, skins,
// dialogs and saved settings. The tests share one QApplication, while the fixture gives each test
// its own profile file and log. makeBar() builds a bar on these, so a second bar made after the
// first was closed acts as the next start of the program. A modal dialog blocks the click that
// opens it, so its answer is queued with onNextModal() before that click.
QApplication& app() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static. The instance is created on the first call and is not deleted.
    static int argc = 1;
    static char name[] = "dunmorabar_ui_tests";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QApplication(argc, argv);
    return *instance;
}

// The length is passed along, so the view need not end in a null character.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

/// Writes a picture file of one colour.
void writePicture(const std::filesystem::path& file, QSize size, QColor colour, const char* format = "BMP") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // The format is named outright because endings such as ".001" tell Qt nothing about it. A
    // failed assertion leaves only this helper, not the calling test.
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), format));
}

// The pictures have a single colour, so one pixel is enough to tell which of them is shown.
QRgb centreColour(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

/// Runs `act` on the next modal dialog once it is open, from the event loop.
void onNextModal(std::function<void(QWidget*)> act) {
    // The timer is on the heap because it has to outlive this call. It fires inside the event loop
    // that the modal dialog runs while its opener is blocked.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before act runs: act may itself let the event loop run, and a timer still
            // going would call it a second time. The timer is inside its own signal here, so it is
            // deleted later.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

class WindowTest : public ::testing::Test {
protected:
    // Without dialogs passed in, the bar uses the real Qt ones. The options point to the fixture's
    // log and capture the fixture itself, so a bar must not outlive its test.
    std::unique_ptr<BarWindow> makeBar(LaunchDialogs* dialogs = nullptr) {
        BarWindow::Options options;
        options.log = &log;
        options.dialogs = dialogs;
        // Stands in for the skin's file dialog. It reads chosenSkin at the moment of the call, so
        // a test can set the path after the bar is made.
        options.chooseSkin = [this] { return chosenSkin; };
        auto bar = std::make_unique<BarWindow>(settings, options);
        return bar;
    }

    // env comes first because the settings file lies in its folder, and the application has to
    // exist before any widget is made.
    test::PrivateEnvironment env;
    QApplication& application = app();
    ProfileFile settings{env.settingsFile()};
    std::ostringstream log;
    QString chosenSkin;
};

TEST_F(WindowTest, ButtonsSitAtTheirTwipsWithToolTipsAndNames) {
    auto bar = makeBar();
    const double dx = bar->dpiX();
    const double dy = bar->dpiY();
    // At 96 dpi this is 460 x 74 pixels: 6900 * 96 / 1440 and 1110 * 96 / 1440. The two directions
    // are converted with their own resolution.
    EXPECT_EQ(bar->size(), QSize(twipsToPixels(6900, dx), twipsToPixels(1110, dy)));
    struct Case {
        ButtonId id;
        int left;
        std::string_view tip;
    };
    const Case cases[] = {{ButtonId::Editor, 1900, texts::kTipEditor},
                          {ButtonId::SiteManager, 2880, texts::kTipSiteManager},
                          {ButtonId::CommManager, 3840, texts::kTipCommManager},
                          {ButtonId::PaintShopPro, 4800, texts::kTipPaintShopPro},
                          {ButtonId::Animation, 5760, texts::kTipAnimation}};
    for (const Case& c : cases) {
        PictureButton* b = bar->button(c.id);
        EXPECT_EQ(b->geometry(), QRect(twipsToPixels(c.left, dx), twipsToPixels(240, dy), twipsToPixels(930, dx),
                                       twipsToPixels(630, dy)));
        EXPECT_EQ(b->toolTip(), qs(c.tip));
        // Screen readers get the name from this interface. The buttons show pictures, so the tool
        // tip's text has to serve as their name.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), qs(c.tip));
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_FALSE(b->picture().isNull());
    }
    // The check above uses the same conversion as the expected value, so fixed pixels are compared
    // as well where the resolution allows it: 1900, 240, 930 and 630 twips give 127, 16, 62 and
    // 42.
    if (dx == 96) {
        EXPECT_EQ(bar->button(ButtonId::Editor)->geometry(), QRect(127, 16, 62, 42));
    }
    EXPECT_TRUE(bar->windowFlags().testFlag(Qt::FramelessWindowHint));

    // The rounded outline: the corner pixel is cut, the top row is kept.
    const QRegion mask = bar->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(bar->width() - 1, bar->height() - 1)));
    EXPECT_TRUE(mask.contains(QPoint(bar->width() / 2, 0)));
    EXPECT_TRUE(mask.contains(QPoint(bar->width() / 2, bar->height() - 1)));
    EXPECT_TRUE(mask.contains(QPoint(0, bar->height() / 2)));
}

TEST_F(WindowTest, PressedButtonMovesAndItsClickStartsTheProgramFromTheInstallFolder) {
    const auto install = env.dir() / "suite";
    const auto record = env.dir() / "record.txt";
    const auto program = writeRecorder(install, "Editor", record);
    // Stored before the bar is made, so the button finds the folder known. Otherwise the click
    // would open a modal question that nobody answers here.
    settings.writeString(kSectionPaths, kKeyInstallPath, install.string());
    auto bar = makeBar();
    bar->show();
    PictureButton* b = bar->button(ButtonId::Editor);
    const QPoint home = b->pos();
    const int offset = twipsToPixels(kPressOffsetTwips, bar->dpiX());
    // With an offset of 0 the next check would pass even for a button that did not move.
    ASSERT_GT(offset, 0);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(b->pos(), home + QPoint(offset, twipsToPixels(kPressOffsetTwips, bar->dpiY())));
    EXPECT_FALSE(waitForRecord(record, std::chrono::milliseconds(200)));  // a press alone starts nothing
    // The point is relative to the button, which has moved by now. It still lies inside, so press
    // and release together count as a click.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(b->pos(), home);
    const auto seen = waitForRecord(record);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->at("program"), program.string());
    EXPECT_EQ(seen->at("cwd"), install.string());
}

TEST_F(WindowTest, RightButtonReleaseOpensTheMenuAndAlwaysOnTopKeepsThePlace) {
    auto bar = makeBar();
    bar->move(40, 50);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    QMenu* menu = bar->menu();
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, QStringList({qs(texts::kMenuAlwaysOnTop), qs(texts::kMenuChangeSkin), qs(texts::kMenuExit)}));
    EXPECT_TRUE(bar->alwaysOnTopAction()->isCheckable());

    QTest::mousePress(bar.get(), Qt::RightButton, {}, QPoint(20, 30));
    EXPECT_FALSE(menu->isVisible());  // the release opens it, not the press
    QTest::mouseRelease(bar.get(), Qt::RightButton, {}, QPoint(20, 30));
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    // Over a button too.
    QTest::mouseRelease(bar->button(ButtonId::CommManager), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(menu->isVisible());
    menu->close();

    // Changing the flags of a shown window can make Qt hide it or create it anew, so place and
    // visibility are compared after switching on and again after switching off.
    const QRect before = bar->geometry();
    bar->alwaysOnTopAction()->trigger();
    EXPECT_TRUE(bar->alwaysOnTopAction()->isChecked());
    EXPECT_TRUE(bar->alwaysOnTop());
    // Asked of the native window's handle and not just the widget, so the flag has to have reached
    // the window that is on the screen.
    EXPECT_TRUE(bar->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), before);
    bar->alwaysOnTopAction()->trigger();
    EXPECT_FALSE(bar->alwaysOnTop());
    EXPECT_FALSE(bar->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(bar->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(bar->geometry(), before);
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(WindowTest, DraggingTheBackgroundMovesTheBar) {
    auto bar = makeBar();
    bar->move(100, 100);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    const QPoint grab(15, 40);  // left of the buttons
    // A press over a child widget would go to that child, so the spot has to be bare background.
    ASSERT_EQ(bar->childAt(grab), nullptr);
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, grab);
    // The event is built by hand to carry the held left button. A move has no button of its own,
    // so the held one goes into the second button argument. The local and global points shift by
    // the same (30, 20), which takes the bar from (100, 100) to (130, 120).
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(30, 20)),
                     QPointF(bar->mapToGlobal(grab) + QPoint(30, 20)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar.get(), &move);
    // The bar has moved already, so this local point lies further along on the screen than the
    // move did. The release must not shift the bar again.
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, grab + QPoint(30, 20));
    EXPECT_EQ(bar->pos(), QPoint(130, 120));
}

TEST_F(WindowTest, SkinReplacesTheBackgroundAndTheButtonPicturesItHas) {
    const auto skins = env.dir() / "skins";
    std::filesystem::create_directories(skins);
    writePicture(skins / "blue.bmp", QSize(460, 74), QColor(0, 0, 200));
    writePicture(skins / "blue.001", QSize(62, 42), QColor(200, 0, 0));
    writePicture(skins / "blue.003", QSize(62, 42), QColor(0, 200, 0), "PNG");  // any format Qt reads
    // Pictures 1 and 3 can be read, 4 exists but cannot, and 2 and 5 are absent, so both reasons
    // for keeping a button's old picture occur.
    test::writeFile(skins / "blue.004", "not a picture");

    auto bar = makeBar();
    // The cache key identifies a pixmap's content, so an equal key later shows that the button's
    // picture was not replaced. Picture numbers start at 1, the array at 0.
    std::array<qint64, 5> keys{};
    for (const ProgramEntry& e : programTable())
        keys[static_cast<std::size_t>(e.pictureNumber - 1)] = bar->button(e.id)->picture().cacheKey();

    // A file that is no picture changes nothing.
    QString error;
    // The return value and the error text report the refusal, and the state stays unmarked, so
    // closing would not save this path.
    EXPECT_FALSE(bar->applySkin(QString::fromStdString((skins / "blue.004").string()), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(bar->state().skinChanged);
    EXPECT_TRUE(bar->state().skinPath.empty());

    chosenSkin = QString::fromStdString((skins / "blue.bmp").string());
    bar->changeSkinAction()->trigger();
    EXPECT_EQ(centreColour(bar->background()), qRgb(0, 0, 200));
    EXPECT_EQ(centreColour(bar->button(ButtonId::Editor)->picture()), qRgb(200, 0, 0));
    EXPECT_EQ(centreColour(bar->button(ButtonId::CommManager)->picture()), qRgb(0, 200, 0));
    EXPECT_EQ(bar->button(ButtonId::SiteManager)->picture().cacheKey(), keys[1]);
    EXPECT_EQ(bar->button(ButtonId::PaintShopPro)->picture().cacheKey(), keys[3]);  // unreadable: kept
    EXPECT_EQ(bar->button(ButtonId::Animation)->picture().cacheKey(), keys[4]);
    // One unreadable button picture does not stop the skin: the background and the readable
    // pictures are applied, and the failure goes to the log.
    EXPECT_NE(log.str().find("blue.004"), std::string::npos) << log.str();
    EXPECT_TRUE(bar->state().skinChanged);

    // What the bar shows is the skin.
    bar->show();
    const QImage shown = bar->grab().toImage();
    // The point lies left of the first button, so it shows the background.
    EXPECT_EQ(shown.pixel(40, 40), qRgb(0, 0, 200));

    bar->close();
    EXPECT_EQ(settings.getString(kSectionPaths, kKeySkinPath), (skins / "blue.bmp").string());
    // Only the skin was changed, so the save leaves the folder keys out.
    EXPECT_FALSE(settings.hasKey(kSectionPaths, kKeyInstallPath));

    // The next start applies it, and does not count that as a change.
    settings.writeString(kSectionPaths, kKeySkinPath, (skins / "blue.bmp").string());
    auto again = makeBar();
    EXPECT_EQ(centreColour(again->background()), qRgb(0, 0, 200));
    EXPECT_EQ(centreColour(again->button(ButtonId::Editor)->picture()), qRgb(200, 0, 0));
    // A skin taken from the settings stays unmarked, so closing this bar would not write it back
    // over a later edit.
    EXPECT_FALSE(again->state().skinChanged);
}

TEST_F(WindowTest, ASkinPictureThatIsAFifoIsRefusedWithoutWaitingOnIt) {
    const auto skins = env.dir() / "skins";
    std::filesystem::create_directories(skins);
    test_support::FifoGuard fifo(skins / "pipe.bmp");
    ASSERT_TRUE(fifo.made());
    const QString path = QString::fromStdString((skins / "pipe.bmp").string());

    // Chosen from the menu: refused with a reason, nothing changes.
    auto bar = makeBar();
    // Opening a FIFO for reading normally blocks until something opens it for writing, and would
    // freeze the window. The time limit and the guard both check that this did not happen.
    const auto start = std::chrono::steady_clock::now();
    QString error;
    EXPECT_FALSE(bar->applySkin(path, &error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(fifo.released()) << "the bar waited on the FIFO";
    EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
    EXPECT_TRUE(bar->state().skinPath.empty());

    // Stored from an earlier run: the bar starts with its own skin and says why.
    settings.writeString(kSectionPaths, kKeySkinPath, (skins / "pipe.bmp").string());
    // The same refusal has to hold on the way through the constructor, where there is no caller to
    // take an error text, so the reason is looked for in the log.
    auto again = makeBar();
    EXPECT_FALSE(fifo.released()) << "the start waited on the FIFO";
    EXPECT_NE(log.str().find("pipe.bmp: the file is not a regular file"), std::string::npos) << log.str();
}

TEST_F(WindowTest, CloseSavesThePositionInTwipsAndAStrayPositionComesBack) {
    {
        auto bar = makeBar();
        bar->move(281, 346);
        // The bar was never shown, yet closing it still saves its position.
        bar->close();
        const double dx = bar->dpiX();
        const double dy = bar->dpiY();
        // At 96 dpi 281 pixels are 4215 twips, which convert back to exactly 281, so the next bar
        // stands on the same pixel.
        EXPECT_EQ(settings.getString(kSectionFormPosition, kKeyFormLeft), std::to_string(pixelsToTwips(281, dx)));
        EXPECT_EQ(settings.getString(kSectionFormPosition, kKeyFormTop), std::to_string(pixelsToTwips(346, dy)));
        EXPECT_FALSE(settings.hasKey(kSectionPaths, kKeyInstallPath));
        EXPECT_FALSE(settings.hasKey(kSectionPaths, kKeySkinPath));
    }
    {
        auto bar = makeBar();  // restored from the twips
        EXPECT_EQ(bar->pos(), QPoint(281, 346));
    }
    // At 96 dpi these are 60000 pixels to the right and 60000 above, so the bar has to come back
    // to the right edge and the top.
    settings.writeString(kSectionFormPosition, kKeyFormLeft, "900000");
    settings.writeString(kSectionFormPosition, kKeyFormTop, "-900000");
    auto bar = makeBar();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(bar->geometry())) << bar->x() << "," << bar->y();
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge.
    EXPECT_EQ(bar->x(), screen.right() + 1 - bar->width());
    EXPECT_EQ(bar->y(), screen.top());
}

TEST_F(WindowTest, UnknownFolderAsksWithTheRealDialogsAndKeepsTheChosenFolder) {
    const auto install = env.dir() / "chosen suite";
    const auto record = env.dir() / "record.txt";
    const auto program = writeRecorder(install, "Locbook", record);
    auto bar = makeBar();  // the Qt dialogs
    bar->show();

    // No: nothing else happens.
    QString asked;
    // Queued before the click, because mouseClick() does not return until the question has been
    // answered.
    onNextModal([&asked](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    QTest::mouseClick(bar->button(ButtonId::SiteManager), Qt::LeftButton);
    EXPECT_EQ(asked, qs(texts::kAskSiteManager));
    EXPECT_TRUE(bar->state().installPath.empty());

    // Yes, then the program's file in the file dialog.
    QStringList filters;
    QString selectedFilter;
    QStringList unnamedViews;
    onNextModal([&](QWidget* w) {
        qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click();
        // Queued only after Yes has been clicked, so the next modal widget found is the file
        // dialog and not the question once more.
        onNextModal([&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            filters = dialog->nameFilters();
            selectedFilter = dialog->selectedNameFilter();
            // Header views name themselves by their sections' texts.
            for (auto* view : dialog->findChildren<QAbstractItemView*>())
                if (view->isVisible() && view->accessibleName().isEmpty() && !qobject_cast<QHeaderView*>(view))
                    unnamedViews << view->objectName() + QLatin1Char('/') +
                                        QLatin1String(view->metaObject()->className());
            dialog->selectFile(QString::fromStdString(program.string()));
            // accept() is protected in QFileDialog, so it is called by name. Queued, it runs once
            // this handler has returned to the dialog's event loop.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
    });
    QTest::mouseClick(bar->button(ButtonId::SiteManager), Qt::LeftButton);
    EXPECT_EQ(filters, QStringList({qs(texts::kProgramFilterAll), qs(texts::kProgramFilterExecutable)}));
    // The filter for executables is second in the list but is the one selected at the start.
    EXPECT_EQ(selectedFilter, filters.value(1));
    EXPECT_TRUE(unnamedViews.isEmpty()) << unnamedViews.join(',').toStdString();
    EXPECT_EQ(bar->state().installPath, install.string());
    const auto seen = waitForRecord(record);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->at("cwd"), install.string());

    bar->exitAction()->trigger();
    EXPECT_FALSE(bar->isVisible());
    // Exit closes the bar the same way, so the folder chosen in this run reaches the file.
    EXPECT_EQ(settings.getString(kSectionPaths, kKeyInstallPath), install.string());
}

TEST_F(WindowTest, TheProgramDialogListsFoldersAndProgramsThenEverythingUnderAllFiles) {
    const auto suite = env.dir() / "suite";
    std::filesystem::create_directories(suite / "tools");
    QStringList programs;
    for (int n = 1; n <= 90; ++n) {
        // Two digits keep the order of the names equal to the order of the numbers: without the
        // zero, "prog10" would sort before "prog2".
        const QString name = QStringLiteral("prog%1").arg(n, 2, 10, QLatin1Char('0'));
        programs << name;
        test::writeFile(suite / name.toStdString(), "#!/bin/sh\n");
        // The permission to execute is what makes these count as programs. readme.txt gets no such
        // permission and should appear only under the other filter.
        std::filesystem::permissions(suite / name.toStdString(), std::filesystem::perms::owner_all);
    }
    test::writeFile(suite / "readme.txt", "not a program\n");
    const QString folder = QString::fromStdString(suite.string());

    // The folders first, then the files, as the file system model sorts.
    const std::string programsOnly = "..,tools," + programs.join(',').toStdString();
    const std::string everything = programsOnly + ",readme.txt";
    // What the detail view lists once it has read and sorted the folder
    // (the last listing seen, when it never comes to `want`).
    const auto listing = [](QFileDialog* dialog, const std::string& want) {
        // The file system model reads a folder in the background, so the rows are gathered again
        // and again until they match or five seconds have passed. Returning the last listing lets
        // a failure show what was there.
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        std::string names;
        (void)QTest::qWaitFor(
            [&] {
                QStringList rows;
                // The model covers the whole file system, so only the rows below the view's root
                // belong to the folder shown.
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row)
                    rows << view->model()->index(row, 0, root).data().toString();
                names = rows.join(',').toStdString();
                return names == want;
            },
            5000);
        return names;
    };
    std::string executables;
    std::string all;
    QtLaunchDialogs dialogs(nullptr);
    onNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(folder);
        executables = listing(dialog, programsOnly);
        // The operator picks "All Files" in the list of types.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // The executables' filter is at index 1 and "All Files" at index 0, so one step up selects
        // it.
        QTest::keyClick(types, Qt::Key_Up);
        all = listing(dialog, everything);
        dialog->reject();
    });
    // Blocks until the handler rejects the dialog, which gives no choice. The handler's references
    // to local variables therefore stay valid while it runs.
    EXPECT_FALSE(dialogs.chooseProgram(programEntry(ButtonId::Editor)));
    EXPECT_EQ(executables, programsOnly);
    EXPECT_EQ(all, everything);
}

TEST_F(WindowTest, DesktopWithoutTraySaysSoOnceAndTheBarStillWorks) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());  // the offscreen platform has none
    auto bar = makeBar();
    EXPECT_EQ(bar->trayIcon(), nullptr);
    // The whole log is compared, so a second message or any other line would fail here too.
    EXPECT_EQ(log.str(), std::string(texts::kNoTray) + "\n");
    bar->show();
    // Without an icon the menu has to open from the window itself, at the point given.
    bar->showMenuAt(QPoint(10, 10));
    EXPECT_TRUE(bar->menu()->isVisible());
    bar->menu()->close();
}

}  // namespace
}  // namespace vexil::dunmorabar
