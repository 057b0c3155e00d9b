// The window "Network Tester" in this process on the offscreen platform,
// driven with QTest as an operator would: its layout and start values, the
// enabling rules, the settings text the lists make, the accessible names,
// and passes started with the button against a pseudo-terminal and a closed
// loopback port (real time: the connection watch takes its 5 s).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "linkprobe/ui/probe_window.h"
#include "platform/qt/qt_event_loop.h"
#include "probe_fixture.h"
#include "tests/support/device_map.h"
#include "tests/support/loopback_peer.h"

namespace vexil::probe {
namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "linkprobe_ui_tests";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QApplication(argc, argv);
    return *instance;
}

QStringList entries(const QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
    return out;
}

// A click on a check box or option where its indicator is, as an operator
// would (the middle of a wide box is outside its hit area).
void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }

class WindowTest : public ::testing::Test {
protected:
    WindowTest() { window.show(); }
    ~WindowTest() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w)) delete w;
    }

    template <typename T>
    T* child(const char* name) {
        T* w = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPushButton* button() { return child<QPushButton>("startStop"); }
    QMessageBox* messageBox() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
        return nullptr;
    }

    QApplication& application = app();
    QtEventLoop loop;
    ProbeWindow window{loop};
};

TEST_F(WindowTest, LaidOutWithTheStartValues) {
    EXPECT_EQ(window.windowTitle(), "Network Tester");
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());

    EXPECT_TRUE(child<QRadioButton>("serialOption")->isChecked());
    EXPECT_EQ(child<QRadioButton>("serialOption")->text(), "Serial");
    EXPECT_EQ(child<QRadioButton>("tcpOption")->text(), "TCP/IP");
    for (int i = 1; i <= 4; ++i) {
        auto* box = child<QCheckBox>(QStringLiteral("com%1").arg(i).toLatin1().constData());
        EXPECT_EQ(box->text(), QStringLiteral("Com %1").arg(i));
        EXPECT_EQ(box->isChecked(), i == 1);
    }
    struct List {
        const char* name;
        const char* label;
        QStringList entries;
        const char* start;
    };
    const List lists[] = {
        {"baudRate",
         "Baud Rate:",
         {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400", "56000", "115200",
          "128000", "256000"},
         "9600"},
        {"dataBits", "Data Bits:", {"4", "5", "6", "7", "8"}, "8"},
        {"parity", "Parity:", {"None", "Even", "Odd", "Marked", "Space"}, "None"},
        {"stopBits", "Stop Bits:", {"1", "2"}, "1"},
    };
    for (const List& l : lists) {
        auto* list = child<QComboBox>(l.name);
        EXPECT_EQ(entries(list), l.entries) << l.name;
        EXPECT_EQ(list->currentText(), l.start) << l.name;
        EXPECT_EQ(list->accessibleName(), l.label);
        bool labelled = false;
        for (auto* label : window.findChildren<QLabel*>())
            labelled |= label->buddy() == list && label->text() == l.label;
        EXPECT_TRUE(labelled) << l.name;
    }
    EXPECT_EQ(child<QLineEdit>("ipAddress")->accessibleName(), "IP Address:");
    EXPECT_EQ(child<QLineEdit>("port")->accessibleName(), "Port:");
    EXPECT_FALSE(child<QGroupBox>("tcpFrame")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("ipAddress")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("broadcast")->isChecked());
    EXPECT_EQ(child<QCheckBox>("broadcast")->text(), "Broadcast");
    EXPECT_TRUE(child<QLineEdit>("status")->isReadOnly());
    EXPECT_EQ(child<QLineEdit>("status")->accessibleName(), "Status");
    EXPECT_EQ(button()->text(), "Start");
}

TEST_F(WindowTest, ChoosingAnOptionEnablesItsFrameAndDisablesTheOther) {
    click(child<QRadioButton>("tcpOption"));
    EXPECT_TRUE(child<QLineEdit>("ipAddress")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>("port")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("com1")->isEnabled());
    EXPECT_FALSE(child<QComboBox>("baudRate")->isEnabled());
    EXPECT_EQ(window.setup().mode, Mode::Tcp);
    click(child<QRadioButton>("serialOption"));
    EXPECT_FALSE(child<QLineEdit>("ipAddress")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("com1")->isEnabled());
    EXPECT_TRUE(child<QComboBox>("parity")->isEnabled());
    EXPECT_EQ(window.setup().mode, Mode::Serial);
}

TEST_F(WindowTest, TheListsMakeTheSettingsText) {
    EXPECT_EQ(window.setup().settingsText, "9600,N,8,1");
    child<QComboBox>("baudRate")->setCurrentText("2400");
    child<QComboBox>("parity")->setCurrentText("Odd");
    child<QComboBox>("dataBits")->setCurrentText("7");
    click(child<QCheckBox>("com3"));
    const probe::Setup s = window.setup();
    EXPECT_EQ(s.settingsText, "2400,O,7,1");
    EXPECT_EQ(s.ports, (std::vector<int>{0, 2}));
}

TEST_F(WindowTest, StartWithNoComBoxCheckedTellsAndStaysStopped) {
    click(child<QCheckBox>("com1"));
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messageBox() != nullptr; }, 2000));
    EXPECT_EQ(messageBox()->text(), "You must have at least one Com Port selected to start sending.");
    EXPECT_EQ(messageBox()->accessibleName(), "Network Tester");
    EXPECT_EQ(button()->text(), "Start");
    EXPECT_FALSE(window.tester().running());
}

TEST_F(WindowTest, StartAndStopABroadcastPassOnAPseudoTerminal) {
    test_support::DeviceMap map;
    test_support::PtyPair com1;
    map.map(0, com1.slavePath());
    test::LineCollector far(com1);
    click(child<QCheckBox>("broadcast"));
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_EQ(button()->text(), "Stop");
    auto* status = child<QLineEdit>("status");
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().startsWith("Broadcast #  Complete ("); }, 3000))
        << status->text().toStdString();
    EXPECT_TRUE(status->text().contains(QStringLiteral("(%1 bytes in ").arg(test::broadcastBytes("").size())))
        << status->text().toStdString();
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_EQ(button()->text(), "Start");
    EXPECT_TRUE(test::sameBytes(far.bytes(), test::broadcastBytes("")));
    EXPECT_EQ(messageBox(), nullptr);
}

TEST_F(WindowTest, ARefusedConnectionShowsTheSocketErrorAfterFiveSeconds) {
    click(child<QRadioButton>("tcpOption"));
    QTest::keyClicks(child<QLineEdit>("ipAddress"), "127.0.0.1");
    QTest::keyClicks(child<QLineEdit>("port"), QString::number(test_support::unusedPort()));
    QElapsedTimer took;
    took.start();
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messageBox() != nullptr; }, 8000));
    EXPECT_GE(took.elapsed(), 4900);
    EXPECT_EQ(messageBox()->windowTitle(), "Socket Error");
    EXPECT_EQ(messageBox()->text(), "Error connecting to IP Address and/or Port");
    EXPECT_EQ(messageBox()->icon(), QMessageBox::Critical);
    EXPECT_EQ(button()->text(), "Start");
}

}  // namespace
}  // namespace vexil::probe
