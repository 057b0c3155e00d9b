// The property frame over the library's three pages, under the offscreen
// platform, driven with the mouse and keys as a user would.
#include "vexilstr/ui/property_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "tests/vexilstr/library/library_fixture.h"

namespace vexil::str::test {
namespace {

// Made on the first call and shared afterwards. Each test calls this before it creates a widget,
// because Qt widgets need an existing QApplication.
QApplication& app() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // not be locals of the call.
    static int argc = 1;
    static char name[] = "vexilstr_ui_tests";
    static char* argv[] = {name, nullptr};
    // Left to the process's end: destroyed among the statics, it would
    // outlive parts of Qt it needs.
    static auto* a = new QApplication(argc, argv);
    return *a;
}

std::vector<CLSID> pagesOf(IVexilStringUpdateCtrl& c) {
    CAUUID ids{};
    // The ids start zeroed, so a failing call that leaves them alone gives an empty list. GetPages
    // hands over the array it allocated; it is copied into the vector before it is freed here.
    EXPECT_EQ(Ref<IVexilStringUpdateCtrl>::share(&c).query<ISpecifyPropertyPages>()->GetPages(&ids), S_OK);
    std::vector<CLSID> out(ids.pElems, ids.pElems + ids.cElems);
    CoTaskMemFree(ids.pElems);  // task memory is the C heap on both sides
    return out;
}

// Item `id` of the dialog shown on the frame's current tab.
template <class W>
W* item(ui::PropertyFrame* frame, int id) {
    // Object names are built from the id: 208 is "item208" and -2 is "item_2". Only the current
    // tab is searched, because ids repeat between pages: 201 is the address edit on the first tab
    // and a radio button on the second. Select the tab first. The result is null when no item has
    // that name or its type is not W.
    QWidget* tab = frame->tabs()->currentWidget();
    return tab ? tab->findChild<W*>(
                     QStringLiteral("item%1").arg(id < 0 ? QStringLiteral("_%1").arg(-id) : QString::number(id)))
               : nullptr;
}

// Saves a picture of the frame when VEXILSTR_SHOTS names a folder.
void shot(QWidget* w, const char* name) {
    // The result of save() is ignored, so a folder that cannot be written to fails no test.
    if (const char* dir = std::getenv("VEXILSTR_SHOTS")) w->grab().save(QString("%1/%2.png").arg(dir, name));
}

struct Frame {
    explicit Frame(IVexilStringUpdateCtrl& c)
        : frame(nullptr, QStringLiteral("Vexil String Update Control"), {&c}, pagesOf(c), library().getClassObject) {
        // isVisible() is true only when the parents are shown as well, so the checks need a shown
        // frame. The wait of 0 ms lets pending events run first.
        frame.show();
        QTest::qWait(0);
    }
    ui::PropertyFrame frame;
};

TEST(PropertyFrame, ShowsTheControlsPagesAndSwitchesTheCommunicationMode) {
    app();
    Ref<IVexilStringUpdateCtrl> c = newControl();
    LibString address(u"127.0.0.1");
    // Mode 1 shows the network items of the communication page; mode 0, chosen further down by a
    // click, shows the serial ones.
    c->put_ConnectMode(1);
    c->put_NetworkAddress(address.get());
    Frame f(*c);
    QTabWidget* tabs = f.frame.tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Vexil String Update Control");
    EXPECT_EQ(tabs->tabText(1), "Communication");
    EXPECT_EQ(tabs->tabText(2), "About");
    EXPECT_EQ(f.frame.windowTitle(), "Vexil String Update Control Properties");
    EXPECT_FALSE(f.frame.applyButton()->isEnabled());
    shot(&f.frame, "frame-string-update");

    // Must come before the item() calls, which look only at the current tab.
    tabs->setCurrentIndex(1);
    QTest::qWait(0);
    auto* addressEdit = item<QLineEdit>(&f.frame, 208);
    auto* comPort = item<QComboBox>(&f.frame, 203);
    ASSERT_TRUE(addressEdit && comPort);
    EXPECT_TRUE(addressEdit->isVisible());
    EXPECT_EQ(addressEdit->text(), "127.0.0.1");
    // The test never sets the port, so this is the value a new control starts with.
    EXPECT_EQ(item<QLineEdit>(&f.frame, 209)->text(), "3001");
    EXPECT_FALSE(comPort->isVisible());
    // Item 210 is one label for both modes and changes its text with them. The '&' marks the
    // shortcut letter, and the accessible name leaves it out.
    EXPECT_EQ(item<QLabel>(&f.frame, 210)->text(), "&IP Address:");
    EXPECT_EQ(addressEdit->accessibleName(), "IP Address:");
    shot(&f.frame, "frame-communication-tcp");

    QTest::mouseClick(item<QRadioButton>(&f.frame, 201), Qt::LeftButton);
    // The items switch with the click alone; the control itself keeps mode 1 until the page is
    // applied.
    EXPECT_FALSE(addressEdit->isVisible());
    EXPECT_TRUE(comPort->isVisible());
    EXPECT_EQ(item<QLabel>(&f.frame, 210)->text(), "&Com Port:");
    EXPECT_TRUE(f.frame.applyButton()->isEnabled());
    // The lists carry their label's text for screen readers.
    EXPECT_EQ(comPort->accessibleName(), "Com Port:");
    EXPECT_EQ(item<QComboBox>(&f.frame, 207)->accessibleName(), "Stop Bits:");
    // 1.5 stop bits, chosen with the keyboard.
    auto* stop = item<QComboBox>(&f.frame, 207);
    stop->setFocus();
    QTest::keyClick(stop, Qt::Key_Down);
    EXPECT_EQ(stop->currentText(), "1.5");
    shot(&f.frame, "frame-communication-serial");
    // OK has to apply the pending changes before it closes the frame, as the values read from the
    // control below show.
    QTest::mouseClick(f.frame.okButton(), Qt::LeftButton);
    EXPECT_EQ(f.frame.result(), QDialog::Accepted);
    // Start values that differ from the expected ones, so a getter that wrote nothing would be
    // noticed. 1.5 is exact in a float and can be compared directly.
    std::int16_t mode = -1;
    float bits = 0;
    c->get_ConnectMode(&mode);
    c->get_SerialStopBits(&bits);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(bits, 1.5f);

    // Opened again, the page shows what was applied.
    Frame again(*c);
    again.frame.tabs()->setCurrentIndex(1);
    QTest::qWait(0);
    EXPECT_EQ(item<QComboBox>(&again.frame, 207)->currentText(), "1.5");
    EXPECT_TRUE(item<QRadioButton>(&again.frame, 201)->isChecked());
}

TEST(PropertyFrame, AWrongSignAddressShowsItsMessageAndKeepsTheFrameOpen) {
    app();
    Ref<IVexilStringUpdateCtrl> c = newControl();
    c->put_SignAddress(5);
    Frame f(*c);
    auto* edit = item<QLineEdit>(&f.frame, 201);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "5");
    EXPECT_EQ(edit->accessibleName(), "Sign Address :");
    struct Case {
        const char* typed;
        const char* message;
    };
    for (const Case& k : {Case{"300", "Vexil String Update Control|Invalid sign address, sign address must be "
                                      "between 0 and 255."},
                          Case{"12a", "Vexil String Update Control|Invalid sign address, sign address must be a "
                                      "numeric value."}}) {
        // Selected so that typing replaces the old text; otherwise "300" would be added to the "5"
        // already there.
        edit->selectAll();
        QTest::keyClicks(edit, k.typed);
        EXPECT_TRUE(f.frame.applyButton()->isEnabled());
        QString text;
        // The message box runs its own event loop, so the click below does not return until the
        // box is closed. The timer is set first and fires inside that loop, where it reads the box
        // and presses its button. Without it the test would hang. The captured locals stay alive
        // because the click is still in progress.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            // Caption and text are joined with '|' so that one comparison covers both.
            text = box->windowTitle() + "|" + box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            shot(box, "message-box");
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(f.frame.okButton(), Qt::LeftButton);
        EXPECT_EQ(text, k.message);
        // The refused page keeps the frame open after OK, and the control still has address 5.
        EXPECT_TRUE(f.frame.isVisible()) << k.typed;
        std::int16_t a = -1;
        c->get_SignAddress(&a);
        EXPECT_EQ(a, 5);
    }
    // The same frame recovers after two refusals: a valid address is applied, and Apply is
    // disabled again because nothing is pending.
    edit->selectAll();
    QTest::keyClicks(edit, "200");
    QTest::mouseClick(f.frame.applyButton(), Qt::LeftButton);
    std::int16_t a = -1;
    c->get_SignAddress(&a);
    EXPECT_EQ(a, 200);
    EXPECT_FALSE(f.frame.applyButton()->isEnabled());
}

TEST(PropertyFrame, TheAboutPageShowsTheVersionAndTheLogo) {
    app();
    Ref<IVexilStringUpdateCtrl> c = newControl();
    Frame f(*c);
    f.frame.tabs()->setCurrentIndex(2);
    QTest::qWait(0);
    auto* text = item<QLabel>(&f.frame, -2);
    auto* logo = item<QLabel>(&f.frame, -1);
    // Both are labels, one with text and one with a picture. A wrong id or type gives null, so
    // this is checked before they are used.
    ASSERT_TRUE(text && logo);
    EXPECT_EQ(text->text(), "VEXIL String Upate Control (v1.0.1.0)");
    EXPECT_EQ(logo->pixmap().size(), QSize(300, 85));
    shot(&f.frame, "frame-about");
    QTest::mouseClick(f.frame.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(f.frame.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace vexil::str::test
