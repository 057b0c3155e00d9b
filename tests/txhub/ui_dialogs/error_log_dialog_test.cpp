// The Error Log and Details dialogs on real resubmit.ini files.
#include "txhub/ui/error_log_dialog.h"

#include <filesystem>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <gmock/gmock.h>

#include "dialogs_fixture.h"

namespace vexil::txhub::dialogs_test {
namespace {

// Drives the Error Log and Details dialogs through the frame's commands and reads the outcome back
// from the widgets, the job queue and the files on disk. A test first writes resubmit.ini: an
// index under [Resubmittals] whose Resub keys give job numbers, and one section per job built by
// record. It then opens the log, picks rows and clicks buttons by control number. Resubmitting
// also needs the job's folder in home, so the tests that expect files to be queued or deleted
// create it before they act.
std::string record(int job, const std::string& site, const std::string& parity = "78") {
    return "[" + std::to_string(job) + "]\r\nSite Name=" + site +
           "\r\nDriver Name=Shop\r\nPhone Number=555\r\nPort=2\r\nBaud Rate=9600\r\nData Bits=8\r\nParity=" + parity +
           "\r\nNetwork=0\r\nWireless=0\r\nError Check=0\r\nStart Time=\r\nStop Time=\r\nTCPIP=0\r\nIPPort=3001\r\n"
           "IPAddress=127.0.0.1\r\nTime Stamp=Sat Dec 31 14:37:00 2005\r\n";
}

class ErrorLogDialogTest : public DialogsFixture {
protected:
    void ini(const std::string& text) { writeFile(home / "resubmit.ini", text); }
    QDialog* openLog() {
        trigger(kCmdErrorLog);
        return openWindow<QDialog>("errorLog");
    }
    QListWidget* listOf(QDialog* d) { return d->findChild<QListWidget*>("control1020"); }
    // The ASSERT returns from this helper only, so after a missing button the calling test still
    // runs on with the failure recorded. Events are processed before returning, so callers can
    // look for the result at once.
    void click(QDialog* d, int id) {
        auto* b = d->findChild<QPushButton*>(QStringLiteral("control%1").arg(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
};

TEST_F(ErrorLogDialogTest, ListsTheIndexUpToItsGapWithValuesCutTo19) {
    // Resub2 is absent, so the reading stops after job 10 and job 30 stays out of the list
    // although its record exists. The site name has 25 letters to show the cut.
    ini("[Resubmittals]\r\nResub1=10\r\nResub3=30\r\n" + record(10, "Abcdefghijklmnopqrstuvwxy") + record(30, "X"));
    QDialog* log = openLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->windowTitle(), "Error Log ");
    EXPECT_FALSE(log->isModal());
    QListWidget* list = listOf(log);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list->accessibleName(), "Failed jobs");
    ASSERT_EQ(list->count(), 1);
    // Site and time stamp are both cut to 19 characters: the name ends at its letter s, and the
    // stamp loses its year.
    EXPECT_EQ(list->item(0)->text(), "Job #10\tAbcdefghijklmnopqrs\tShop\tSat Dec 31 14:37:00");
    for (int id : {1017, 1018, 1019, 2})
        EXPECT_NE(log->findChild<QPushButton*>(QStringLiteral("control%1").arg(id)), nullptr);
}

TEST_F(ErrorLogDialogTest, DetailsShowEveryFieldAndOddParityAsNone) {
    // Job 4 carries parity 69 and job 7 parity 79; the checks below expect Even for the first and
    // None for the second.
    ini("[Resubmittals]\r\nResub1=4\r\nResub2=7\r\n" + record(4, "Four", "69") + record(7, "Seven", "79"));
    QDialog* log = openLog();
    QListWidget* list = listOf(log);
    // The second row is chosen so that the details must follow the selection; showing the first
    // record would fail on the number 7.
    list->item(1)->setSelected(true);
    click(log, 1018);
    QDialog* details = openWindow<QDialog>("failedJobDetails");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->windowTitle(), "Details of Failed Job");
    auto value = [&](int id) { return details->findChild<QLabel*>(QStringLiteral("control%1").arg(id))->text(); };
    EXPECT_EQ(value(1036), "7");
    EXPECT_EQ(value(1037), "Seven");
    EXPECT_EQ(value(1038), "Shop");
    EXPECT_EQ(value(1040), "2");
    EXPECT_EQ(value(1041), "9600");
    EXPECT_EQ(value(1009), "None");
    EXPECT_EQ(value(1058), "127.0.0.1");
    // The rows of each column are spaced as lines of text, not stretched.
    QApplication::processEvents();
    auto label = [&](int id) { return details->findChild<QLabel*>(QStringLiteral("control%1").arg(id)); };
    const int lineHeight = label(1037)->fontMetrics().height();
    for (const auto& [upper, lower] : {std::pair{1036, 1037}, std::pair{1037, 1038}, std::pair{1049, 1050}}) {
        const int gap = label(lower)->geometry().top() - label(upper)->geometry().top();
        EXPECT_LE(gap, 2 * lineHeight) << upper << " to " << lower;
        EXPECT_GE(label(upper)->height(), lineHeight) << upper << ": the value is not cut";
    }
    for (const QLabel* caption : details->findChildren<QLabel*>()) {
        // The value labels have object names, the captions have none, so this skip leaves the
        // captions. A caption narrower than its size hint would lose part of its text.
        if (!caption->objectName().isEmpty()) continue;
        EXPECT_GE(caption->width(), caption->sizeHint().width()) << caption->text().toStdString() << " is cut";
    }
    details->close();

    // The list allows several selected rows, and setSelected adds to them, so job 7 has to be
    // deselected before job 4 is chosen.
    list->clearSelection();
    list->item(0)->setSelected(true);
    click(log, 1018);
    details = openWindow<QDialog>("failedJobDetails");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->findChild<QLabel*>("control1009")->text(), "Even");
    details->close();

    // Details still opens with no row selected, unlike Delete, which answers with an error box.
    list->clearSelection();
    click(log, 1018);
    details = openWindow<QDialog>("failedJobDetails");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->findChild<QLabel*>("control1037")->text(), "") << "nothing selected: empty fields";
}

TEST_F(ErrorLogDialogTest, DoubleClickResubmitsIntoTheJobListAndStartsARunThenCloses) {
    ini("[Resubmittals]\r\nResub1=21\r\n" + record(21, "Main St"));
    // The four files become the four queue records counted below, while the job list gains a
    // single line.
    for (const char* name : {"config.tbl", "run.seq", "a.ezt", "b.ezt"}) writeFile(home / "21" / name, "x");
    QDialog* log = openLog();
    QListWidget* list = listOf(log);
    // Item rectangles are in viewport coordinates, which is why the mouse events go to the
    // viewport and not to the list.
    const QRect rect = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
    EXPECT_EQ(countOpen("errorLog"), 0) << "the dialog closes";
    ASSERT_EQ(window.jobListWidget()->topLevelItemCount(), 1);
    EXPECT_EQ(window.jobListWidget()->topLevelItem(0)->text(1), "Main St");
    EXPECT_EQ(hub->doc().queue().size(), 4u);
    loop.dispatchPending();
    EXPECT_EQ(run.runs, 1);
    // The record has left the file, so a job that was resubmitted is not offered again.
    EXPECT_EQ(fileText(home / "resubmit.ini").find("Main St"), std::string::npos);
}

TEST_F(ErrorLogDialogTest, ResubmitWithTheFolderGoneSaysSoAndClosesWithNothingQueued) {
    // The record is present but folder 21 is never created, which is the case the error box
    // reports.
    ini("[Resubmittals]\r\nResub1=21\r\n" + record(21, "Main St"));
    QDialog* log = openLog();
    listOf(log)->item(0)->setSelected(true);
    click(log, 1017);
    QMessageBox* box = openWindow<QMessageBox>("errorBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(),
              "The resubmit information for this job\nhas been deleted.\n\nPlease re-transmit from the Site Manager");
    EXPECT_EQ(countOpen("errorLog"), 0);
    EXPECT_TRUE(hub->doc().empty());
}

TEST_F(ErrorLogDialogTest, DeleteOfTheSecondOfThreeAsksThenRemovesItsRecordAndFolder) {
    ini("[Resubmittals]\r\nResub1=1\r\nResub2=2\r\nResub3=3\r\n" + record(1, "A") + record(2, "B") + record(3, "C"));
    // Every job gets a folder with a file, so the checks can tell the removed folder from the ones
    // that must stay.
    for (int j : {1, 2, 3}) writeFile(home / std::to_string(j) / "m.ezt", "x");
    QDialog* log = openLog();
    QListWidget* list = listOf(log);
    click(log, 1019);
    QMessageBox* box = openWindow<QMessageBox>("errorBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "No error selected for removal");
    box->close();

    list->item(1)->setSelected(true);
    click(log, 1019);
    box = openWindow<QMessageBox>("yesNoBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Are you sure you want to remove the selected errors?");
    // No must leave both the list and the folder as they were.
    answer("yesNoBox", QMessageBox::No);
    EXPECT_EQ(list->count(), 3);
    EXPECT_TRUE(std::filesystem::exists(home / "2"));

    list->item(1)->setSelected(true);
    click(log, 1019);
    answer("yesNoBox", QMessageBox::Yes);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text().left(6), "Job #3");
    EXPECT_FALSE(std::filesystem::exists(home / "2"));
    EXPECT_TRUE(std::filesystem::exists(home / "3" / "m.ezt"));
    // The index is closed up: job 3 moves from Resub3 to Resub2 and the last key goes. Since the
    // list is read only up to the first gap, a hole at Resub2 would hide job 3 the next time.
    const ProfileFile file(home / "resubmit.ini");
    EXPECT_EQ(file.getString("Resubmittals", "Resub1"), "1");
    EXPECT_EQ(file.getString("Resubmittals", "Resub2"), "3");
    EXPECT_FALSE(file.hasKey("Resubmittals", "Resub3"));
    EXPECT_TRUE(log->isVisible()) << "Delete keeps the dialog open";
}

TEST_F(ErrorLogDialogTest, ShiftRightDoubleClickAddsTheCreditsLineOnly) {
    ini("[Resubmittals]\r\nResub1=1\r\n" + record(1, "A"));
    // The whole text is kept for comparison, to show that the extra line lives in the list alone
    // and never reaches the file.
    const std::string before = fileText(home / "resubmit.ini");
    QDialog* log = openLog();
    QListWidget* list = listOf(log);
    QTest::mouseDClick(list->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(list->count(), 1) << "without Shift nothing";
    QTest::mouseDClick(list->viewport(), Qt::RightButton, Qt::ShiftModifier, QPoint(5, 5));
    ASSERT_EQ(list->count(), 2);
    EXPECT_THAT(list->item(1)->text().toStdString(), ::testing::HasSubstr("VexilNET Communications Manager"));
    EXPECT_EQ(fileText(home / "resubmit.ini"), before);
}

}  // namespace
}  // namespace vexil::txhub::dialogs_test
