// The Transmission Log viewer on virtual time, and the Options dialog.
#include <algorithm>
#include <vector>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <gmock/gmock.h>

#include "dialogs_fixture.h"
#include "tests/support/calendar.h"
#include "txhub/ui/log_list.h"

namespace vexil::txhub::dialogs_test {
namespace {

// Shows log files from home in the viewer and checks its rows, title, tab layout and scrolling,
// then does the same kind of work on the Options dialog and the txhub.ini it writes. In the viewer
// tests the clock is set first, because the viewer derives the name of today's log from it; the
// files are written next and the viewer is opened last. The Options tests work in rounds of
// opening, changing and pressing OK or Cancel, then read the settings file directly or open the
// dialog again to see what was kept.
class LogViewerTest : public DialogsFixture {
protected:
    // Fixes today as 5 January 2003. Log names are month, day and two-digit year, so today's file
    // is 010503.log and the day before is 010403.log.
    LogViewerTest() { clock.setNow(test_support::utcTime(2003, 1, 5, 12, 0)); }
    QDialog* openViewer() {
        trigger(kCmdViewLog);
        return openWindow<QDialog>("transmissionLog");
    }
    QStringList lines(QDialog* d) {
        QStringList out;
        auto* list = d->findChild<QListWidget*>("control1021");
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
};

TEST_F(LogViewerTest, TodaysLogByItsNameLastLineWithoutCrScrolledToTheEnd) {
    std::string text;
    // 60 numbered lines, plus the Site line and the unfinished last one, make the 62 rows expected
    // below, more than the list can show at once.
    for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    text += "Site:\tMain St\r\nlast without CR";
    writeFile(home / "010503.log", text);
    writeFile(home / "010403.log", "yesterday");
    QDialog* viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Transmission Log 010503.log");
    const QStringList got = lines(viewer);
    ASSERT_EQ(got.size(), 62);
    EXPECT_EQ(got[60], "Site:\tMain St");
    EXPECT_EQ(got[61], "last without CR");
    auto* list = viewer->findChild<QListWidget*>("control1021");
    QApplication::processEvents();
    // Rows are as wide as the list's extent: only the rows' heights tell what is in view.
    const QRect last = list->visualItemRect(list->item(61));
    EXPECT_TRUE(last.top() >= 0 && last.bottom() < list->viewport()->height()) << "scrolled to the end";
    // The first row being out of view shows that the list really scrolled, and not that all rows
    // happened to fit.
    EXPECT_FALSE(list->viewport()->rect().intersects(list->visualItemRect(list->item(0))));
    EXPECT_FALSE(hub->flags().writingLog()) << "the viewer gave the log back";
}

TEST_F(LogViewerTest, TabsGoToTheFourStopsAndTheListScrollsOverItsExtent) {
    const std::string wide(120, 'W');
    writeFile(home / "010503.log", "FILE\tSIZE\tSTATUS\r\na\tb\tc\td\te\tf\r\nconfig.tbl.and.more\tX\r\nshort");
    QDialog* viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    auto* list = viewer->findChild<LogList*>("control1021");
    ASSERT_NE(list, nullptr);
    // Dialog units of the list's font: a quarter of the letters' average width.
    const QFontMetrics fm(list->font());
    // The width of all 52 letters divided by 26 is twice their average, so adding 1 and halving
    // rounds it. A total of 364 gives 14, then 15 / 2 = 7 as the base, and stops at 52, 105, 157
    // and 210. Multiplying before dividing by 4 matters: 30 * (7 / 4) would give 30.
    const int base =
        (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    const std::vector<int> stops{30 * base / 4, 60 * base / 4, 90 * base / 4, 120 * base / 4};
    EXPECT_EQ(list->tabStopPixels(), stops);
    EXPECT_EQ(list->pieceOffsets(QStringLiteral("FILE\tSIZE\tSTATUS")), (std::vector<int>{0, stops[0], stops[1]}));
    // With stops at 157 and 210 the step is 53, so the sixth piece would start at 263.
    const int step = stops[3] - stops[2];
    EXPECT_EQ(list->pieceOffsets(QStringLiteral("a\tb\tc\td\te\tf")),
              (std::vector<int>{0, stops[0], stops[1], stops[2], stops[3], stops[3] + step}))
        << "past the last stop the last interval repeats";
    const int longPiece = fm.horizontalAdvance(QStringLiteral("config.tbl.and.more"));
    // A precondition of the check below: a piece that fitted before the first stop would not show
    // any skipping.
    ASSERT_GT(longPiece, stops[0]);
    const int after = list->pieceOffsets(QStringLiteral("config.tbl.and.more\tX"))[1];
    EXPECT_GT(after, longPiece);
    EXPECT_TRUE(std::find(stops.begin(), stops.end(), after) != stops.end()) << "a long piece skips to a later stop";

    // The list scrolls over 600 pixels however short its lines; a longer line widens it.
    QApplication::processEvents();
    EXPECT_EQ(list->horizontalExtent(), 600);
    // Were the viewport 600 pixels wide or more, there would be nothing to scroll and the next
    // checks would prove nothing.
    ASSERT_LT(list->viewport()->width(), 600);
    // The scroll bar's maximum plus the viewport's width is the full width that can be reached. Up
    // to 10 pixels beyond the 600 are tolerated.
    EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), 600);
    EXPECT_LE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), 610);
    list->addItem(QString::fromStdString(wide));
    QApplication::processEvents();
    EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(),
              list->lineWidth(QString::fromStdString(wide)));
}

TEST_F(LogViewerTest, AFileEndingInCrLfShowsAnEmptyLastLine) {
    // The line end acts as a separator: two of them make three rows, the last one empty.
    writeFile(home / "010503.log", "one\r\ntwo\r\n");
    EXPECT_EQ(lines(openViewer()), QStringList({"one", "two", ""}));
}

TEST_F(LogViewerTest, AMissingDayOffersTheOtherLogsAndPastLogsReplacesTheList) {
    // There is a log for yesterday and one for 31 December 2002 but none for today, so the viewer
    // opens empty and the file dialog comes up with it.
    writeFile(home / "010403.log", "yesterday\r\nend");
    writeFile(home / "123102.log", "old");
    QDialog* viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    auto* files = openWindow<QFileDialog>("logFileDialog");
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->windowTitle(), "\"010503.log\" Does Not Exist");
    EXPECT_EQ(files->nameFilters(), QStringList({"Log Files (*.log)", "All Files (*.*)"}));
    EXPECT_EQ(files->defaultSuffix(), "log");
    auto nameBox = [](QFileDialog* d) { return d->findChild<QLineEdit*>("fileNameEdit")->text(); };
    EXPECT_EQ(nameBox(files), "*.log");
    EXPECT_TRUE(lines(viewer).isEmpty());
    EXPECT_EQ(viewer->windowTitle(), "Transmission Log ") << "no file shown yet";
    files->selectFile(QString::fromStdString((home / "010403.log").string()));
    // QFileDialog declares accept as protected, while QDialog has it public. The cast makes the
    // call possible, and virtual dispatch still runs the file dialog's own version.
    static_cast<QDialog*>(files)->accept();
    QApplication::processEvents();
    EXPECT_EQ(lines(viewer), QStringList({"yesterday", "end"}));
    EXPECT_EQ(viewer->windowTitle(), "Transmission Log 010403.log");

    QTest::mouseClick(viewer->findChild<QPushButton*>("control1035"), Qt::LeftButton);
    files = openWindow<QFileDialog>("logFileDialog");
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(nameBox(files), "*.log");
    files->reject();
    QApplication::processEvents();
    // The old rows must survive Cancel, so the list may be cleared only once a file has been
    // chosen.
    EXPECT_EQ(lines(viewer), QStringList({"yesterday", "end"})) << "Cancel changes nothing";

    QTest::mouseClick(viewer->findChild<QPushButton*>("control1035"), Qt::LeftButton);
    files = openWindow<QFileDialog>("logFileDialog");
    files->selectFile(QString::fromStdString((home / "123102.log").string()));
    static_cast<QDialog*>(files)->accept();
    QApplication::processEvents();
    EXPECT_EQ(lines(viewer), QStringList({"old"}));
    EXPECT_EQ(viewer->windowTitle(), "Transmission Log 123102.log");
}

TEST_F(LogViewerTest, ABinaryFileIsShownCappedAndSaysSo) {
    // 5 MiB is 5120 KiB, which is 1024 KiB over the cap.
    writeFile(home / "010503.log", std::string(5 * 1024 * 1024, '\0'));
    QDialog* viewer = openViewer();
    const QStringList got = lines(viewer);
    ASSERT_GE(got.size(), 3);
    EXPECT_TRUE(got.back().startsWith("[")) << got.back().toStdString();
    // The rows are joined before searching, so the check does not depend on which row holds the
    // sentence.
    EXPECT_TRUE(got.join('\n').contains("Only the first 4096 KiB"));
}

class OptionsTest : public DialogsFixture {
protected:
    QDialog* openOptions() {
        trigger(kCmdSetOptions);
        return openWindow<QDialog>("options");
    }
    // The lookup matches both the object name and the widget type, so a control of another type
    // under the same number gives null.
    template <typename W>
    W* control(QDialog* d, int id) {
        return d->findChild<W*>(QStringLiteral("control%1").arg(id));
    }
    std::string value(const char* section, const char* key) {
        return ProfileFile(config / "txhub.ini").getString(section, key, "<none>");
    }
};

TEST_F(OptionsTest, OpensWithTheDefaultsAndLogEnabledGovernsTheLimit) {
    QDialog* d = openOptions();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Options");
    EXPECT_TRUE(control<QCheckBox>(d, 1024)->isChecked());
    EXPECT_TRUE(control<QCheckBox>(d, 1034)->isChecked());
    EXPECT_EQ(control<QLineEdit>(d, 1031)->text(), "1");
    EXPECT_FALSE(control<QCheckBox>(d, 1040)->isChecked());
    // Unchecking 1024 disables the limit box, the days field and label 1029 together; the second
    // click brings the field back.
    control<QCheckBox>(d, 1024)->click();
    EXPECT_FALSE(control<QCheckBox>(d, 1034)->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(d, 1031)->isEnabled());
    EXPECT_FALSE(control<QLabel>(d, 1029)->isEnabled());
    control<QCheckBox>(d, 1024)->click();
    EXPECT_TRUE(control<QLineEdit>(d, 1031)->isEnabled());
    EXPECT_EQ(control<QLineEdit>(d, 1031)->accessibleName(), "Days to keep");
}

TEST_F(OptionsTest, OkWritesZeroDaysWhenNotLimitedAndForAbc) {
    QDialog* d = openOptions();
    // The days field held 1 when the dialog opened, yet 0 is what gets written once the limit is
    // off.
    control<QCheckBox>(d, 1034)->click();
    control<QCheckBox>(d, 1040)->click();
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(value("Log Options", "Log Enabled"), "1");
    EXPECT_EQ(value("Log Options", "Log Limited"), "0");
    EXPECT_EQ(value("Log Options", "Days To Track"), "0");
    EXPECT_EQ(value("Settings", "24HourClock"), "1");

    d = openOptions();
    EXPECT_FALSE(control<QCheckBox>(d, 1034)->isChecked());
    EXPECT_EQ(control<QLineEdit>(d, 1031)->text(), "") << "not limited: no days shown";
    control<QCheckBox>(d, 1034)->click();
    // The limit stays on here, so 0 days comes from text that is no number, not from a
    // switched-off limit.
    QTest::keyClicks(control<QLineEdit>(d, 1031), "abc");
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(value("Log Options", "Log Limited"), "1");
    EXPECT_EQ(value("Log Options", "Days To Track"), "0");
}

TEST_F(OptionsTest, ParallelLinksOpensWithTheSettingAndOkWritesAChangedCount) {
    QDialog* d = openOptions();
    auto* links = control<QSpinBox>(d, 1042);
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->value(), 1) << "the default";
    EXPECT_EQ(links->accessibleName(), "Parallel Links");
    EXPECT_EQ(links->maximum(), 1000);
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // A key that is missing stays missing, so merely pressing OK does not turn the default into a
    // stored setting.
    EXPECT_EQ(value("Settings", "Parallel Links"), "<none>") << "an unchanged count is not written";

    d = openOptions();
    control<QSpinBox>(d, 1042)->setValue(8);
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(value("Settings", "Parallel Links"), "8");
    d = openOptions();
    EXPECT_EQ(control<QSpinBox>(d, 1042)->value(), 8);
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();

    // A count beyond the range opens as its nearest end.
    ProfileFile(config / "txhub.ini").writeString("Settings", "Parallel Links", "5000");
    d = openOptions();
    // 5000 lies above the maximum of 1000, so the box shows 1000.
    EXPECT_EQ(control<QSpinBox>(d, 1042)->value(), 1000);
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
}

TEST_F(OptionsTest, CancelWritesNothing) {
    QDialog* d = openOptions();
    control<QCheckBox>(d, 1024)->click();
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    // The file does not exist at the start, so finding none proves that neither opening the dialog
    // nor Cancel wrote to it.
    EXPECT_FALSE(std::filesystem::exists(config / "txhub.ini"));
}

}  // namespace
}  // namespace vexil::txhub::dialogs_test
