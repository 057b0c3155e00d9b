// The run over TCP/IP to a sign on 127.0.0.1 (port picked by the system),
// in virtual time: the whole job on one connection, files that hold zero
// bytes, a peer that resets the connection in the middle of a file, and the
// operator's removal of the job while a large block of it goes out.
#include <functional>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <gmock/gmock.h>

#include "ports/tcp/tcp_client.h"
#include "run_fixture.h"
#include "tests/support/loopback_socket.h"

namespace vexil::txhub::run_test {
namespace {

using test_peers::FakeSign;
using ::testing::HasSubstr;
using ::testing::Not;

// Accepts one connection, reads `limit` bytes and then resets it (SO_LINGER
// with a zero time makes close send RST).
class ResettingPeer {
public:
    explicit ResettingPeer(std::size_t limit) : limit_(limit) {
        listen_ = test_support::listenLoopback(port_);
        if (listen_ < 0) ADD_FAILURE() << "no listening socket";
    }
    ~ResettingPeer() {
        detach();
        if (conn_ >= 0) ::close(conn_);
        ::close(listen_);
    }
    void attach(EventLoop& loop) {
        loop_ = &loop;
        acceptWatch_ = loop.watchFd(listen_, POLLIN, [this](short) { onAccept(); });
    }
    void detach() {
        if (!loop_) return;
        if (acceptWatch_) loop_->unwatchFd(acceptWatch_);
        if (readWatch_) loop_->unwatchFd(readWatch_);
        acceptWatch_ = readWatch_ = 0;
    }
    std::uint16_t port() const { return port_; }
    std::size_t received() const { return received_; }

private:
    void onAccept() {
        conn_ = ::accept(listen_, nullptr, nullptr);
        if (conn_ < 0) return;
        readWatch_ = loop_->watchFd(conn_, POLLIN, [this](short) { onReadable(); });
    }
    void onReadable() {
        char buffer[4096];
        const ssize_t n = ::read(conn_, buffer, sizeof buffer);
        if (n > 0) received_ += static_cast<std::size_t>(n);
        if (n > 0 && received_ < limit_) return;
        loop_->unwatchFd(readWatch_);
        readWatch_ = 0;
        const linger reset{1, 0};
        ::setsockopt(conn_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(conn_);
        conn_ = -1;
    }
    std::size_t limit_;
    int listen_ = -1;
    int conn_ = -1;
    std::uint16_t port_ = 0;
    EventLoop* loop_ = nullptr;
    EventLoop::Id acceptWatch_ = 0;
    EventLoop::Id readWatch_ = 0;
    std::size_t received_ = 0;
};

// Accepts one connection and reads everything that comes, calling `onData`
// once, at the first bytes.
class ReadingPeer {
public:
    explicit ReadingPeer(std::function<void()> onData) : onData_(std::move(onData)) {
        listen_ = test_support::listenLoopback(port_);
        if (listen_ < 0) ADD_FAILURE() << "no listening socket";
    }
    ~ReadingPeer() {
        if (loop_) {
            loop_->unwatchFd(acceptWatch_);
            if (readWatch_) loop_->unwatchFd(readWatch_);
        }
        if (conn_ >= 0) ::close(conn_);
        ::close(listen_);
    }
    void attach(EventLoop& loop) {
        loop_ = &loop;
        acceptWatch_ = loop.watchFd(listen_, POLLIN, [this](short) {
            conn_ = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK);
            if (conn_ >= 0) readWatch_ = loop_->watchFd(conn_, POLLIN, [this](short) { onReadable(); });
        });
    }
    std::uint16_t port() const { return port_; }
    std::size_t received() const { return received_; }

private:
    void onReadable() {
        std::vector<char> buffer(1 << 16);
        ssize_t n = 0;
        while ((n = ::read(conn_, buffer.data(), buffer.size())) > 0) received_ += static_cast<std::size_t>(n);
        if (received_ > 0 && onData_) std::exchange(onData_, nullptr)();
        if (n == 0) {
            loop_->unwatchFd(readWatch_);
            readWatch_ = 0;
        }
    }
    std::function<void()> onData_;
    int listen_ = -1;
    int conn_ = -1;
    std::uint16_t port_ = 0;
    EventLoop* loop_ = nullptr;
    EventLoop::Id acceptWatch_ = 0;
    EventLoop::Id readWatch_ = 0;
    std::size_t received_ = 0;
};

class TcpRun : public RunFixture {
protected:
    void tcpSite(std::uint16_t port) { site("[Net]\r\nTCPIP=1\r\nIPPort=" + std::to_string(port) + "\r\n"); }
};

TEST_F(TcpRun, AJobGoesOverOneConnectionAndZeroBytesDoNotCutAFile) {
    FakeSign sign(FakeSign::Transport::Tcp);
    sign.attach(loop_);
    tcpSite(sign.port());
    // A file that carries the preamble itself, and a plain one.
    writeJobFile(70, "a.ezt", std::string(20, '\0') + textPacket("01", "FIRST"));
    writeJobFile(70, "b.ezt", textPacket("01", "SECOND"));
    submit("70 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0");
    settle();

    std::vector<std::string> files;
    for (const auto& p : sign.packets()) {
        EXPECT_EQ(p.zerosBefore, 0u) << "no preamble over TCP/IP";
        if (!p.isClearErrors() && !p.isReadStatus() && !p.isClock()) files.push_back(p.decoded);
    }
    EXPECT_EQ(files, (std::vector<std::string>{textPacket("01", "FIRST"), textPacket("01", "SECOND")}));
    EXPECT_EQ(sign.connections(), 1u);
    ASSERT_FALSE(sign.packets().empty());
    EXPECT_TRUE(sign.packets().back().isClock());
    EXPECT_THAT(log(), HasSubstr("a.ezt\t33\tOK\r\nb.ezt\t14\tOK\r\n"));
    EXPECT_FALSE(std::filesystem::exists(folder(70)));
    sign.detach();
}

TEST_F(TcpRun, APeerThatResetsInTheMiddleOfAFileLeavesTheJobForResubmission) {
    ResettingPeer peer(8192);
    peer.attach(loop_);
    tcpSite(peer.port());
    writeJobFile(71, "a.ezt", std::string(1 << 20, 'q'));
    writeJobFile(71, "b.ezt", textPacket("01", "NEXT"));
    submit("71 \"Harbour\" \"Net\" \"127.0.0.1\" 0 0 0 0");

    EXPECT_GE(peer.received(), 8192u);
    EXPECT_THAT(log(), HasSubstr("a.ezt\t1048576\tSocket Error: "));
    EXPECT_TRUE(std::filesystem::exists(folder(71) / "a.ezt"));
    EXPECT_TRUE(std::filesystem::exists(folder(71) / "b.ezt"));
    EXPECT_EQ(errorBoxes_, 1);
    EXPECT_EQ(ProfileFile(home_ / "resubmit.ini").getString("71", "TCPIP"), "1");
    EXPECT_TRUE(app_->doc().empty());
}

TEST_F(TcpRun, RemovingTheJobWhileALargeBlockGoesOutStopsTheFile) {
    // A file of one socket block (1 MiB); the operator removes the job as
    // soon as its first bytes reach the sign.
    ReadingPeer peer([this] {
        app_->view().jobList().setSelected(0, true);
        app_->sendCommand(kCmdRemoveSelected);
    });
    peer.attach(loop_);
    tcpSite(peer.port());
    writeJobFile(73, "a.ezt", std::string(1 << 20, 'q'));
    submit("73 \"Harbour\" \"Net\" \"127.0.0.1\" 0 0 0 0");
    settle();

    EXPECT_GT(peer.received(), 0u);
    EXPECT_LT(peer.received(), std::size_t{1} << 20) << "the rest of the block stays unsent";
    EXPECT_TRUE(contains(statuses_, "Terminating . . ."));
    EXPECT_THAT(log(), HasSubstr("Job Terminated By User"));
    EXPECT_EQ(resubmit(), "");
    EXPECT_FALSE(std::filesystem::exists(folder(73)));
    EXPECT_TRUE(app_->doc().empty());
}

TEST_F(TcpRun, ARemovalWhileTheSignTakesNoBytesEndsTheSendAtOnce) {
    // A sign whose connection is up but that reads nothing (a listener that
    // never accepts), so the send soon waits for room; the operator's removal
    // during that wait ends it there, not after the send's 30-second time-out.
    std::uint16_t port = 0;
    const int listener = test_support::listenLoopback(port);
    ASSERT_GE(listener, 0);
    tcpSite(port);
    writeJobFile(74, "a.ezt", std::string(16 << 20, 'q'));
    const auto removal = loop_.startTimer(1000, [this] {
        app_->view().jobList().setSelected(0, true);
        app_->sendCommand(kCmdRemoveSelected);
    });
    const TickMs start = clock_.ticks();
    submit("74 \"Harbour\" \"Net\" \"127.0.0.1\" 0 0 0 0");
    settle();
    loop_.stopTimer(removal);
    ::close(listener);

    EXPECT_LT(clock_.ticks() - start, ports::TcpClient::kSendTimeoutMs) << "the send ended at the removal";
    EXPECT_THAT(log(), HasSubstr("Job Terminated By User"));
    EXPECT_THAT(log(), Not(HasSubstr("Socket Error")));
    EXPECT_EQ(resubmit(), "");
    EXPECT_TRUE(app_->doc().empty());
}

TEST_F(TcpRun, ASocketThatCannotBeMadeIsShownWithItsError) {
    // No descriptor is left (the limit is the lowest free one), so the TCP
    // client cannot make its socket: the operator reads the system's code.
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers check memory through descriptors of their own, which the limit takes away";
#endif
    tcpSite(9);
    writeJobFile(75, "a.ezt", textPacket("01", "A"));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    app_->queueSubmission("75 \"Harbour\" \"Net\" \"127.0.0.1\" 0 0 0 0");  // the run is posted
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    loop_.dispatchPending();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    settle();

    EXPECT_TRUE(contains(prompt_.errors, "Failed to create socket. Error = " + std::to_string(EMFILE)))
        << ::testing::PrintToString(prompt_.errors);
    EXPECT_TRUE(std::filesystem::exists(folder(75) / "a.ezt"));
}

TEST_F(TcpRun, ASignThatCannotBeReachedIsReportedInTheLogAndRecorded) {
    // Nothing listens: the connection of the first file fails.
    std::uint16_t port = 0;
    {
        ResettingPeer gone(0);
        port = gone.port();
    }
    tcpSite(port);
    writeJobFile(72, "a.ezt", textPacket("01", "A"));
    submit("72 \"Harbour\" \"Net\" \"127.0.0.1\" 0 0 0 0");
    EXPECT_THAT(log(), HasSubstr("a.ezt\t9\tSocket Error: 111\r\n"));
    EXPECT_TRUE(std::filesystem::exists(folder(72) / "a.ezt"));
    EXPECT_EQ(errorBoxes_, 1);
}

TEST_F(TcpRun, EveryFileOfAJobWhoseConnectionIsRefusedHasItsLogLine) {
    std::uint16_t port = 0;
    {
        ResettingPeer gone(0);
        port = gone.port();
    }
    tcpSite(port);
    writeJobFile(73, "config.tbl", textPacket("01", "CFG"));
    writeJobFile(73, "a.ezt", textPacket("01", "A"));
    writeJobFile(73, "b.ezt", textPacket("01", "BB"));
    submit("73 \"Harbour\" \"Net\" \"127.0.0.1\" 0 0 0 0");
    const std::string cause = "\t\tCause: connection refused by 127.0.0.1:" + std::to_string(port) + "\r\n";
    EXPECT_THAT(log(), HasSubstr("config.tbl\t11\tSocket Error: 111\r\n" + cause + "a.ezt\t9\tSocket Error: 111\r\n" +
                                 cause + "b.ezt\t10\tSocket Error: 111\r\n" + cause));
    for (const char* name : {"config.tbl", "a.ezt", "b.ezt"}) EXPECT_TRUE(std::filesystem::exists(folder(73) / name));
    EXPECT_EQ(errorBoxes_, 1);
    EXPECT_EQ(ProfileFile(home_ / "resubmit.ini").getString("Resubmittals", "Resub1"), "73");
    EXPECT_TRUE(app_->doc().empty());
}

}  // namespace
}  // namespace vexil::txhub::run_test
