// txhub as the user unit runs it (--headless, NOTIFY_SOCKET set): what the
// service manager hears on its notify socket (a Unix datagram socket of the
// test's own), and a stop by SIGTERM that keeps the queue for the next start,
// which sends it to a sign on a pty. Real processes, real time, generous
// limits.
#include <ctime>
#include <mutex>

#include <sys/socket.h>
#include <sys/un.h>

#include <gmock/gmock.h>

#include "platform/message_port.h"
#include "tests/txhub/e2e/e2e_fixture.h"
#include "txhub/jobs/commands.h"
#include "txhub/program/running_copy.h"

namespace vexil::txhub::e2e {
namespace {

using test_peers::FakeSign;
using test_peers::PeerThread;
using ::testing::HasSubstr;
using ::testing::Not;

/// The service manager's end of NOTIFY_SOCKET: every datagram, in order.
class NotifySocket {
public:
    explicit NotifySocket(const std::filesystem::path& path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~NotifySocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool bound() const { return bound_; }
    const std::filesystem::path& path() const { return path_; }
    /// The datagrams received so far.
    std::vector<std::string> messages() {
        char buffer[4096];
        while (true) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n < 0) break;
            messages_.emplace_back(buffer, static_cast<std::size_t>(n));
        }
        return messages_;
    }
    /// Waits until a datagram holds `text`; false after `limit`.
    bool waitFor(const std::string& text, std::chrono::milliseconds limit = 15s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            for (const std::string& m : messages())
                if (m.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    std::string all() {
        std::string text;
        for (const std::string& m : messages()) text += m + "|";
        return text;
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool bound_ = false;
    std::vector<std::string> messages_;
};

class ServiceTest : public E2eTest {
protected:
    ServiceTest() : sign_(FakeSign::Transport::Pty), notify_(sockets_ / "notify") {
        ports_.map("COM2", sign_.slavePath());
        site("[Shop]\r\nPort=COM2\r\nBaud Rate=19200\r\nData Format=8N1\r\n");
        peers_.attach(sign_);
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    }
    ~ServiceTest() override {
        peers_.call([this] { sign_.detach(); });
        ::unsetenv("NOTIFY_SOCKET");
        if (savedTz_) ::setenv("TZ", savedTz_->c_str(), 1);
        else ::unsetenv("TZ");
    }

    /// txhub as the unit starts it, with the test's notify socket, its
    /// local time in the time zone `tz`.
    std::unique_ptr<Process> startService(const std::string& tz) {
        ::setenv("TZ", tz.c_str(), 1);
        ::setenv("NOTIFY_SOCKET", notify_.path().c_str(), 1);
        auto hub = start({"--headless", "--home", home_.path().string()});
        ::unsetenv("NOTIFY_SOCKET");
        return hub;
    }
    /// The next start after a stop: it sends what it recovers and exits.
    std::unique_ptr<Process> startAgain(const std::string& tz) {
        ::setenv("TZ", tz.c_str(), 1);
        return start({"--headless", "--exit-when-idle", "--home", home_.path().string()});
    }
    std::unique_ptr<Process> start(std::vector<std::string> args) {
        const auto program = tools_ / "txhub";
        if (!std::filesystem::exists(program)) std::filesystem::copy_file(binFolder() / "txhub", program);
        args.insert(args.begin(), program.string());
        ++runs_;
        return std::make_unique<Process>(args, tools_ / ("out" + std::to_string(runs_)),
                                         tools_ / ("err" + std::to_string(runs_)));
    }
    /// SIGTERM, and the time until the program has exited (status in `status`).
    std::chrono::milliseconds stopTime(Process& hub, int& status) {
        const auto asked = std::chrono::steady_clock::now();
        hub.signal(SIGTERM);
        status = hub.wait(30s);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    }
    std::string journal() const { return readFile(home_ / "queue.journal"); }

    FakeSign sign_;
    PeerThread peers_;
    TempDir sockets_{"txhub-notify"};
    NotifySocket notify_;
    std::optional<std::string> savedTz_;
};

// The stop is a behaviour of the program, not its speed: the bound is the
// one the program promises its service manager.
constexpr auto kStopBound = 5s;

TEST_F(ServiceTest, AStopKeepsAJobWaitingForItsWindowAndTheNextStartSendsIt) {
    ASSERT_TRUE(notify_.bound());
    // A send window of the two hours from now in UTC. The service runs
    // twelve hours ahead (the job waits); the next start runs in UTC (it is due).
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const std::string window = std::to_string(utc.tm_hour) + " " + std::to_string((utc.tm_hour + 2) % 24);
    const std::string message = textPacket("01", "KEPT");
    jobFile(13, "m.ezt", message);

    auto hub = startService("UTC-12");
    ASSERT_TRUE(notify_.waitFor("READY=1")) << hub->err();
    EXPECT_TRUE(findClass(kMainClassName)) << "ready only once the message port is served";
    ASSERT_EQ(sendCopyData(kMainClassName, 1, 0, "13 \"Main St\" \"Shop\" \"555\" 0 " + window + " 0"), 1);
    ASSERT_TRUE(notify_.waitFor("STATUS=1 job waiting for the send window")) << notify_.all();

    int status = -1;
    const auto took = stopTime(*hub, status);
    EXPECT_EQ(status, 0) << hub->err();
    EXPECT_LT(took, kStopBound) << hub->err();
    EXPECT_TRUE(notify_.waitFor("STOPPING=1", 1s)) << notify_.all();
    EXPECT_THAT(hub->err(), Not(HasSubstr("answered"))) << "a stop asks nothing";
    EXPECT_THAT(journal(), HasSubstr("13\t13 \"Main St\""));
    EXPECT_TRUE(std::filesystem::exists(folder(13) / "m.ezt"));
    EXPECT_EQ(sign_.packets().size(), 0u);

    auto again = startAgain("UTC");
    ASSERT_EQ(again->wait(), 0) << again->err();
    ASSERT_GE(sign_.waitPackets(1, 10s), 1u);
    EXPECT_EQ(sign_.packets()[0].decoded, message);
    EXPECT_FALSE(std::filesystem::exists(folder(13)));
    EXPECT_THAT(log(), HasSubstr("Job 13 recovered"));
    EXPECT_EQ(resubmit(), "");
}

// The window's start beside the service (offscreen: the window runs
// without a display). It holds its service window and registers nothing:
// the service stays the copy that answers and takes the jobs. The stop
// request its button sends ends the service as SIGTERM does.
TEST_F(ServiceTest, AWindowedStartBesideTheServiceShowsItsWindowAndOpensNothingElse) {
    auto hub = startService("UTC");
    ASSERT_TRUE(notify_.waitFor("READY=1")) << hub->err();
    ASSERT_EQ(runningCopyMode(), kCopyWithoutWindow);
    EXPECT_EQ(runningCopyConsolePort(), std::nullopt) << "no console is served";

    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto window = start({"--home", home_.path().string()});
    ::unsetenv("QT_QPA_PLATFORM");
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(window->running()) << "the service window stays open: " << window->err();
    EXPECT_EQ(runningCopyMode(), kCopyWithoutWindow) << "the service still answers for the class";
    jobFile(13, "m.ezt", textPacket("01", "TO THE SERVICE"));
    ASSERT_EQ(sendCopyData(kMainClassName, 1, 0, "13 \"Main St\" \"Shop\" \"555\" 0 0 0 0"), 1);
    ASSERT_GE(sign_.waitPackets(1, 10s), 1u) << "the service sent it: " << hub->err();
    EXPECT_THAT(window->stderrText(), Not(HasSubstr("txhub:"))) << "nothing refused, nothing handed over";

    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(askRunningCopyToStop());
    EXPECT_EQ(hub->wait(30s), 0) << hub->err();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, kStopBound);
    EXPECT_TRUE(notify_.waitFor("STOPPING=1", 1s)) << notify_.all();
    window->signal(SIGKILL);
}

// A pager job between two packets: its next packet waits four seconds.
class PagerServiceTest : public PagerFixture<ServiceTest> {};

TEST_F(PagerServiceTest, AStopDuringAJobEndsItAfterTheBlockKeepsItsFilesAndTheNextStartSendsItWhole) {
    ASSERT_TRUE(notify_.bound());
    pagerSite(4);
    auto hub = startService("UTC");
    ASSERT_TRUE(notify_.waitFor("READY=1")) << hub->err();
    ASSERT_EQ(sendCopyData(kMainClassName, 1, 0, "41 \"Route 9\" \"Pager\" \"777\" 0 0 0 0"), 1);
    const std::string first = header_ + data_.substr(0, 150) + trailer_;
    ASSERT_TRUE(recorder_.waitFor(first, 20s)) << hub->err();
    ASSERT_TRUE(notify_.waitFor("STATUS=Job 41, m.ezt: Sending . . .")) << notify_.all();

    int status = -1;
    const auto took = stopTime(*hub, status);
    EXPECT_EQ(status, 0) << hub->err();
    EXPECT_LT(took, kStopBound) << hub->err();
    EXPECT_TRUE(notify_.waitFor("STOPPING=1", 1s)) << notify_.all();
    EXPECT_EQ(recorder_.all(), first) << "no further packet and no clock";
    EXPECT_TRUE(std::filesystem::exists(folder(41) / "m.ezt"));
    EXPECT_THAT(journal(), HasSubstr("41\t41 \"Route 9\""));
    EXPECT_THAT(log(), HasSubstr("Job Stopped With The Program, Still Queued"));
    EXPECT_THAT(log(), Not(HasSubstr("Job Terminated By User")));
    EXPECT_EQ(resubmit(), "");
    EXPECT_EQ(errorBoxStarts(), 0);

    pagerSite(0);
    auto again = startAgain("UTC");
    ASSERT_EQ(again->wait(), 0) << again->err();
    const std::string whole = header_ + data_.substr(0, 150) + trailer_ + header_ + data_.substr(150, 150) + trailer_ +
                              header_ + data_.substr(300) + trailer_;
    EXPECT_TRUE(recorder_.waitFor(first + whole, 10s)) << again->err();
    EXPECT_FALSE(std::filesystem::exists(folder(41)));
    EXPECT_THAT(log(), HasSubstr("Job 41 recovered"));
}

}  // namespace
}  // namespace vexil::txhub::e2e
