// TCP passes against loopback peers on virtual time: a sink that collects
// every pass on one connection, a peer that closes between passes, a closed
// port (refused) and a listener whose backlog is full (the handshake never
// completes), each reported by the connection watch 5 s after Start.
#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "probe_fixture.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/loopback_socket.h"

namespace vexil::probe {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackPeer;

class TcpPassTest : public ::testing::Test, protected test::TesterOnVirtualTime {
protected:
    TcpPassTest() {
        host.current.mode = Mode::Tcp;
        host.current.host = "127.0.0.1";
    }
    void target(std::uint16_t port) { host.current.portText = std::to_string(port); }
};

/// A listener that never accepts, its backlog taken by two connections:
/// the kernel drops the next handshake, which then never completes.
class FullBacklog {
public:
    FullBacklog() {
        listener_ = test_support::listenLoopback(port_, 0);
        const sockaddr_in to = test_support::loopbackAddress(port_);
        for (int i = 0; listener_ >= 0 && i < 2; ++i) {
            fillers_.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            ::connect(fillers_.back(), reinterpret_cast<const sockaddr*>(&to), sizeof to);
            std::this_thread::sleep_for(100ms);
        }
    }
    ~FullBacklog() {
        for (int f : fillers_) ::close(f);
        if (listener_ >= 0) ::close(listener_);
    }
    FullBacklog(const FullBacklog&) = delete;
    FullBacklog& operator=(const FullBacklog&) = delete;
    bool ok() const { return listener_ >= 0; }
    std::uint16_t port() const { return port_; }

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> fillers_;
};

TEST_F(TcpPassTest, PassesGoOutOnOneConnectionThatStaysOpen) {
    LoopbackPeer sink(LoopbackPeer::Mode::Collect);
    target(sink.port());
    tester.start();
    ASSERT_TRUE(runUntil([&] { return host.reports.size() == 2; }, 20'000)) << host.messages.size();
    EXPECT_EQ(tester.tcpState(), ProbeConnection::State::Connected);
    tester.stop();
    EXPECT_EQ(tester.tcpState(), ProbeConnection::State::Closed);
    const auto ended = sink.waitEnded(1, 5s);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(test::sameBytes(ended[0], test::allAddressBytes("") + test::allAddressBytes("1")));
    EXPECT_EQ(sink.accepted(), 1u);
    EXPECT_EQ(host.statuses[2].first - host.statuses[1].first, Tester::kPassIntervalMs);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(TcpPassTest, AnIPv6AddressTakesThePassesBareOrInBrackets) {
    for (const char* address : {"::1", "[::1]"}) {
        SCOPED_TRACE(address);
        LoopbackPeer sink(LoopbackPeer::Mode::Collect, {}, 16, AF_INET6);
        host.current.host = address;
        target(sink.port());
        host.reports.clear();
        tester.start();
        ASSERT_TRUE(runUntil([&] { return host.reports.size() == 1; }, 20'000)) << host.messages.size();
        EXPECT_EQ(tester.tcpState(), ProbeConnection::State::Connected);
        tester.stop();
        const auto ended = sink.waitEnded(1, 5s);
        ASSERT_EQ(ended.size(), 1u);
        // A whole pass, to the last address.
        EXPECT_NE(ended[0].find("\tSign Addr:FF Msg:"), std::string::npos) << ended[0].size() << " bytes";
    }
}

TEST_F(TcpPassTest, APeerThatClosedBetweenPassesIsConnectedAgain) {
    // Reads one broadcast pass per connection, then closes it.
    std::uint16_t port = 0;
    const int listener = test_support::listenLoopback(port);
    ASSERT_GE(listener, 0);
    std::vector<std::string> got;
    std::atomic<int> closed{0};
    std::thread peer([&] {
        const std::size_t pass = test::broadcastBytes("").size();
        for (int i = 0; i < 2; ++i) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 10'000) <= 0) break;
            const int c = ::accept(listener, nullptr, nullptr);
            std::string bytes;
            char buf[256];
            while (bytes.size() < pass + (i == 0 ? 0 : 1)) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                bytes.append(buf, static_cast<std::size_t>(n));
            }
            got.push_back(bytes);
            ::close(c);
            ++closed;
        }
    });
    target(port);
    host.current.broadcast = true;
    tester.start();
    bool sent = runUntil([&] { return host.reports.size() == 1; }, 1'000);
    // Virtual time would reach the next pass at once: let the peer close first.
    for (int i = 0; i < 500 && closed == 0; ++i) std::this_thread::sleep_for(10ms);
    sent = sent && runUntil([&] { return host.reports.size() == 2; }, 20'000);
    tester.stop();
    peer.join();
    ::close(listener);
    ASSERT_TRUE(sent);
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(test::sameBytes(got[0], test::broadcastBytes("")));
    EXPECT_TRUE(test::sameBytes(got[1], test::broadcastBytes("1")));
}

TEST_F(TcpPassTest, ARefusedConnectionIsASocketErrorFiveSecondsAfterStart) {
    target(test_support::unusedPort());
    const TickMs started = clock.ticks();
    tester.start();
    ASSERT_TRUE(runUntil([&] { return !host.messages.empty(); }, 20'000));
    EXPECT_EQ(clock.ticks() - started, Tester::kConnectWatchMs);
    EXPECT_EQ(host.messages[0].title, "Socket Error");
    EXPECT_EQ(host.messages[0].text, "Error connecting to IP Address and/or Port");
    EXPECT_EQ(host.messages[0].icon, Message::Icon::Error);
    EXPECT_FALSE(tester.running());
    EXPECT_EQ(host.caption, "Start");
    EXPECT_EQ(tester.tcpState(), ProbeConnection::State::Closed);
    runFor(20'000);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.statuses.empty());
}

TEST_F(TcpPassTest, AConnectErrorAfterCompletePassesReplacesTheirStatusLine) {
    {
        LoopbackPeer sink(LoopbackPeer::Mode::Collect);
        target(sink.port());
        host.current.broadcast = true;
        tester.start();
        ASSERT_TRUE(runUntil([&] { return host.reports.size() == 1; }, 2'000));
        tester.stop();
    }
    ASSERT_EQ(host.statuses.back().second.rfind("Broadcast #  Complete (", 0), 0u) << host.statuses.back().second;
    struct Case {
        std::uint16_t port;
        const char* status;
    };
    const FullBacklog silent;
    ASSERT_TRUE(silent.ok());
    for (const Case& c :
         {Case{test_support::unusedPort(), "Broadcast # 1 Stopped: Error connecting to IP Address and/or Port"},
          Case{silent.port(),
               "Broadcast # 1 Stopped: Timeout occurred while attempting to connect to IP Address and/or Port"}}) {
        target(c.port);
        host.messages.clear();
        tester.start();
        ASSERT_TRUE(runUntil([&] { return !host.messages.empty(); }, 20'000));
        EXPECT_EQ(host.statuses.back().second, c.status);
        EXPECT_FALSE(tester.running());
    }
}

TEST_F(TcpPassTest, ASilentAddressTimesOutFiveSecondsAfterStart) {
    const FullBacklog silent;
    ASSERT_TRUE(silent.ok());
    target(silent.port());
    const TickMs started = clock.ticks();
    tester.start();
    ASSERT_TRUE(runUntil([&] { return !host.messages.empty(); }, 20'000));
    EXPECT_EQ(clock.ticks() - started, Tester::kConnectWatchMs);
    EXPECT_EQ(host.messages[0].title, "Connection Timeout");
    EXPECT_EQ(host.messages[0].text, "Timeout occurred while attempting to connect to IP Address and/or Port");
    EXPECT_EQ(host.messages[0].icon, Message::Icon::Error);
    EXPECT_FALSE(tester.running());
    EXPECT_EQ(host.caption, "Start");
    EXPECT_EQ(tester.tcpState(), ProbeConnection::State::Closed);
}

TEST_F(TcpPassTest, StopWhileConnectingEndsTheWaitAndCloses) {
    const FullBacklog silent;
    ASSERT_TRUE(silent.ok());
    target(silent.port());
    tester.start();
    const auto stopAt = loop.startTimer(1000, [this] { tester.stop(); });
    runFor(1200);
    loop.stopTimer(stopAt);
    EXPECT_FALSE(tester.passActive());
    EXPECT_EQ(tester.tcpState(), ProbeConnection::State::Closed);
    runFor(10'000);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(TcpPassTest, BadAddressFieldsAreToldAndNothingConnects) {
    struct Case {
        const char* host;
        const char* port;
        const char* message;
    };
    for (const Case& c : {Case{"", "3001", "You must enter an IP Address to start sending."},
                          Case{"127.0.0.1", "", "The Port must be a number from 1 to 65535."},
                          Case{"127.0.0.1", "70000", "The Port must be a number from 1 to 65535."},
                          Case{"127.0.0.1", "30x", "The Port must be a number from 1 to 65535."}}) {
        host.current.host = c.host;
        host.current.portText = c.port;
        host.messages.clear();
        tester.start();
        runFor(100);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, c.message);
        EXPECT_FALSE(tester.running());
        EXPECT_EQ(tester.tcpState(), ProbeConnection::State::Closed);
    }
}

}  // namespace
}  // namespace vexil::probe
