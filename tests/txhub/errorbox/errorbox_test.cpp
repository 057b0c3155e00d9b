// errorbox as the Communications Manager starts it: a job's number and site
// (or, from an older caller, no arguments), the session bus named by
// DBUS_SESSION_BUS_ADDRESS. The bus is a dbus-daemon of the
// test's own (with a configuration that activates nothing), and the
// notification service is this test process, which records every Notify
// call it is sent.
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/scoped_env.h"
#include "txhub/errorbox/notice.h"
#include "txhub/errorbox/ui/desktop_notice.h"
#include "txhub/errorbox/ui/notice_window.h"

namespace vexil::errorbox {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::TempDir;
using ::testing::HasSubstr;

QApplication& app() {
    static int argc = 1;
    static char name[] = "errorbox_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics go first at exit.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

/// Lets this process's event loop run (it serves the bus) until `done` or
/// `limit` passes.
template <typename Done>
bool pumpUntil(Done done, std::chrono::milliseconds limit) {
    return QTest::qWaitFor(done, static_cast<int>(limit.count()));
}

/// A session bus of the test's own: dbus-daemon on a socket in a temporary
/// folder, stopped by its pid.
class PrivateBus {
public:
    PrivateBus() {
        // The policy of the system's session bus, without its service
        // folders: nothing is started on demand, so no notification service
        // of the machine can join.
        const auto config = dir_ / "session.conf";
        test_support::writeFile(
            config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig>\n  <type>session</type>\n  <listen>unix:path=" +
                        (dir_ / "bus").string() +
                        "</listen>\n  <auth>EXTERNAL</auth>\n"
                        "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                        "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
        daemon_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" + config.string(), "--nofork",
                                     "--nopidfile", "--print-address=1"},
            dir_ / "address", dir_ / "daemon.err");
        for (int i = 0; i < 500 && address_.empty(); ++i) {
            const std::string text = test_support::fileText(dir_ / "address");
            if (text.find('\n') != std::string::npos) address_ = text.substr(0, text.find('\n'));
            else QTest::qWait(10);
        }
    }
    ~PrivateBus() {
        if (connected_) QDBusConnection::disconnectFromBus(kName);
        daemon_->signal(SIGTERM);
        daemon_->wait(5s);
    }
    const std::string& address() const { return address_; }
    /// This process's connection to the bus.
    QDBusConnection connection() {
        connected_ = true;
        return QDBusConnection::connectToBus(QString::fromStdString(address_), kName);
    }

private:
    static constexpr const char* kName = "errorbox-test-bus";
    TempDir dir_{"errorbox-bus"};
    std::unique_ptr<ChildProcess> daemon_;
    std::string address_;
    bool connected_ = false;
};

/// The notification service: answers Notify with a new id and keeps its
/// arguments.
class NotificationRecorder final : public QDBusVirtualObject {
public:
    struct Call {
        QString appName, icon, summary, body;
        uint replacesId = 0;
        QVariantMap hints;
        int expire = 0;
    };
    std::vector<Call> calls;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != q(kNotifyInterface) || message.member() != q(kNotifyMethod)) return false;
        const QList<QVariant> a = message.arguments();
        if (a.size() != 8) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("eight arguments")));
            return true;
        }
        Call c;
        c.appName = a[0].toString();
        c.replacesId = a[1].toUInt();
        c.icon = a[2].toString();
        c.summary = a[3].toString();
        c.body = a[4].toString();
        c.hints = qdbus_cast<QVariantMap>(a[6]);
        c.expire = a[7].toInt();
        calls.push_back(c);
        connection.send(message.createReply(QVariant::fromValue(static_cast<uint>(calls.size()))));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    /// Registers the service on `bus`.
    bool serveOn(QDBusConnection& bus) {
        return bus.registerVirtualObject(q(kNotifyPath), this) && bus.registerService(q(kNotifyService));
    }
};

class ErrorBoxTest : public ::testing::Test {
protected:
    ErrorBoxTest() {
        app();
        // The window's message port lies in a runtime folder of the test's
        // own: no other run's window takes these jobs.
        env_.set("XDG_RUNTIME_DIR", scratch_.path().string());
    }
    std::filesystem::path program() const { return test_support::binDir() / "errorbox"; }
    /// Starts errorbox; its output goes to out<n> and err<n>, n counting the starts.
    std::unique_ptr<ChildProcess> startErrorBox(std::vector<std::string> args = {}) {
        ++starts_;
        return std::make_unique<ChildProcess>(program(), std::move(args), scratch_ / ("out" + std::to_string(starts_)),
                                              scratch_ / ("err" + std::to_string(starts_)));
    }
    /// The standard error of start `n` (default: the last).
    std::string err(int n = 0) const {
        return test_support::fileText(scratch_ / ("err" + std::to_string(n ? n : starts_)));
    }

    TempDir scratch_{"errorbox"};
    test_support::ScopedEnv env_;
    int starts_ = 0;
};

TEST_F(ErrorBoxTest, ANotificationServiceGetsOneNotifyAndTheProgramEndsAtOnce) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    QDBusConnection connection = bus.connection();
    ASSERT_TRUE(connection.isConnected()) << connection.lastError().message().toStdString();
    NotificationRecorder service;
    ASSERT_TRUE(service.serveOn(connection));
    env_.set("DBUS_SESSION_BUS_ADDRESS", bus.address());

    // An older caller's start (no job), then the Communications Manager's.
    struct Start {
        std::vector<std::string> args;
        std::string firstLine;  ///< of the body
    };
    for (const Start& start : {Start{{}, "The Communications Manager could not send a job"},
                               Start{{"--job", "22", "--site", "Main St"}, "Job #22 to Main St\n"}}) {
        service.calls.clear();
        auto box = startErrorBox(start.args);
        ASSERT_TRUE(pumpUntil([&] { return !box->running(); }, 20s)) << "errorbox did not end: " << err();
        EXPECT_EQ(box->wait(0ms), 0) << err();
        ASSERT_EQ(service.calls.size(), 1u);
        const auto& c = service.calls.front();
        EXPECT_EQ(c.appName, "VexilNET Communications Manager");
        EXPECT_EQ(c.summary, "A job could not be sent");
        EXPECT_TRUE(c.body.startsWith(QString::fromStdString(start.firstLine))) << c.body.toStdString();
        EXPECT_THAT(c.body.toStdString(), HasSubstr("could not send a job"));
        EXPECT_THAT(c.body.toStdString(), HasSubstr("Error Log (Alt+E)"));
        EXPECT_EQ(c.icon, "dialog-error");
        EXPECT_EQ(c.replacesId, 0u) << "every failure is a notification of its own";
        EXPECT_EQ(c.expire, -1);
        EXPECT_EQ(c.hints.value(QStringLiteral("urgency")).toInt(), 1);
    }
}

TEST_F(ErrorBoxTest, WithoutANotificationServiceTheWindowStaysUntilClosed) {
    // A bus without the service, and a bus that is not there at all.
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    for (const std::string& address : {bus.address(), "unix:path=" + (scratch_ / "no-bus").string()}) {
        env_.set("DBUS_SESSION_BUS_ADDRESS", address);
        auto box = startErrorBox();
        // The window waits for the operator: the program is still there.
        EXPECT_FALSE(pumpUntil([&] { return !box->running(); }, 1500ms)) << address << ": " << err();
        EXPECT_THAT(err(), HasSubstr("showing a window")) << address;
        box->signal(SIGTERM);
        box->wait(5s);
    }
}

TEST_F(ErrorBoxTest, LaterFailuresHandTheirJobsToTheOneWindowShown) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    env_.set("DBUS_SESSION_BUS_ADDRESS", bus.address());
    auto first = startErrorBox({"--job", "101", "--site", "Main St"});
    ASSERT_TRUE(pumpUntil([&] { return err(1).find("showing a window") != std::string::npos; }, 20s)) << err(1);
    // Four more failures, the last from an older caller without a job: each
    // start hands over and ends; the first window stays.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--job", "102", "--site", "Elm Rd"}, {"--job", "103"}, {"--job", "104", "--site", "Dock 4"}, {}}) {
        auto later = startErrorBox(args);
        EXPECT_EQ(later->wait(20s), 0) << err();
        EXPECT_THAT(err(), HasSubstr("handed to the notice window already shown"));
    }
    EXPECT_TRUE(first->running()) << err(1);
    first->signal(SIGTERM);
    first->wait(5s);
}

TEST_F(ErrorBoxTest, TheWindowListsEachJobOnceAndNoneWithoutAJob) {
    NoticeWindow window;
    window.present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* jobs = window.findChild<QWidget*>("noticeJobs");
    ASSERT_NE(jobs, nullptr);
    EXPECT_FALSE(jobs->isVisible()) << "a notice without a job shows no list";
    EXPECT_TRUE(window.addJob({"7", "Main St"}));
    EXPECT_TRUE(window.addJob({"8", ""}));
    EXPECT_FALSE(window.addJob({"7", "Main St"})) << "a job that fails again is listed once, as in the Error Log";
    EXPECT_TRUE(jobs->isVisible());
    EXPECT_EQ(window.jobLines(), (QStringList{"Job #7 to Main St", "Job #8"}));
}

TEST(ErrorBoxCommandLine, TakesAJobAndItsSiteOrNothing) {
    struct Case {
        std::vector<const char*> args;
        Start start;
        std::optional<FailedJob> job;
    };
    const Case cases[] = {
        {{}, Start::Show, std::nullopt},
        {{"--job", "22", "--site", "Main St"}, Start::Show, FailedJob{"22", "Main St"}},
        {{"--site", "-x", "--job=5"}, Start::Show, FailedJob{"5", "-x"}},
        {{"--job", "9"}, Start::Show, FailedJob{"9", ""}},
        {{"--help"}, Start::Usage, std::nullopt},
        {{"--version"}, Start::Version, std::nullopt},
        {{"17"}, Start::Wrong, std::nullopt},
        {{"--site", "Main St"}, Start::Wrong, std::nullopt},
        {{"--job", "2a"}, Start::Wrong, std::nullopt},
        {{"--job", ""}, Start::Wrong, std::nullopt},
        {{"--job", "1", "--job", "2"}, Start::Wrong, std::nullopt},
        {{"--job", "1", "--help"}, Start::Wrong, std::nullopt},
        {{"--job"}, Start::Wrong, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"errorbox"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const Request r = requestOf(static_cast<int>(argv.size()), argv.data());
        std::string words;
        for (const char* a : c.args) words += std::string(a) + ' ';
        EXPECT_EQ(r.start, c.start) << words;
        EXPECT_EQ(r.job, c.job) << words;
    }
    // The hand-over block carries the job whole, a TAB in the site too.
    for (const FailedJob& job : {FailedJob{"22", "Main St"}, FailedJob{"3", ""}, FailedJob{"4", "a\tb"}})
        EXPECT_EQ(jobOfHandOver(handOverData(job)), job) << job.site;
    EXPECT_EQ(jobOfHandOver(handOverData(std::nullopt)), std::nullopt);
    EXPECT_EQ(jobOfHandOver("x\tMain St"), std::nullopt);
}

TEST_F(ErrorBoxTest, WithNeitherServiceNorDisplayTheNoticeGoesToStandardError) {
    env_.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (scratch_ / "no-bus").string());
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env_.set(name, std::nullopt);
    auto box = startErrorBox();
    EXPECT_EQ(box->wait(20s), 1);
    EXPECT_THAT(err(), HasSubstr("Error Log (Alt+E)"));
}

TEST_F(ErrorBoxTest, ItsCommandLineTakesOnlyAJob) {
    const auto help = test_support::runProgram(program(), {"--help"}, scratch_.path(), 20s);
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: errorbox"));
    const auto wrong = test_support::runProgram(program(), {"17"}, scratch_.path(), 20s);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_THAT(wrong.err, HasSubstr("Usage: errorbox"));
}

TEST_F(ErrorBoxTest, TheDeliveryTellsABusWithoutTheServiceFromNoBus) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    QDBusConnection connection = bus.connection();
    ASSERT_TRUE(connection.isConnected());
    QString detail;
    EXPECT_EQ(notifyDesktop(connection, std::nullopt, &detail), Delivery::NoService);
    EXPECT_FALSE(detail.isEmpty());
    EXPECT_EQ(notifyDesktop(QDBusConnection(QStringLiteral("never-connected")), std::nullopt), Delivery::NoBus);
}

TEST_F(ErrorBoxTest, TheWindowShowsTheNoticeWholeAndOkClosesIt) {
    NoticeWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "VexilNET Communications Manager");
    auto* summary = window.findChild<QLabel*>("noticeSummary");
    auto* body = window.findChild<QLabel*>("noticeBody");
    ASSERT_NE(summary, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(summary->text(), "A job could not be sent");
    EXPECT_THAT(body->text().toStdString(), HasSubstr("Error Log (Alt+E)"));
    EXPECT_GE(body->height(), body->heightForWidth(body->width())) << "no line of the text is cut off";
    EXPECT_GE(summary->width(), summary->sizeHint().width());
    auto* ok = window.findChild<QPushButton*>("noticeOk");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace vexil::errorbox
