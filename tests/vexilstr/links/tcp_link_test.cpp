// The control's TCP/IP link against a loopback peer that stops reading: the
// send that finds no room meets its bound on the loop's (virtual) time, the
// call reports that the sign could not be reached, and the link is closed
// at once, without waiting out the linger for bytes that cannot go.
#include <cerrno>
#include <chrono>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/poll_loop.h"
#include "platform/virtual_loop.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/loopback_socket.h"
#include "vexilstr/control/control_texts.h"
#include "vexilstr/control/string_update_control.h"
#include "vexilstr/links/system_links.h"
#include "vexilstr/links/tcp_packet_link.h"

namespace vexil::str {
namespace {

class NoSimulator final : public SimulatorOutlet {
public:
    void deliver(std::string_view) override {}
};

// A listener that never accepts: the handshake completes in its backlog, and
// a connection's small receive buffer fills once it has taken a few packets.
class DeafPeer {
public:
    DeafPeer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a = test_support::loopbackAddress(0);
        socklen_t len = sizeof a;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~DeafPeer() { ::close(fd_); }
    std::uint16_t port() const { return port_; }
    /// Accepts what is waiting; the number of connections taken.
    int acceptAll() {
        int n = 0;
        while (true) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return n;
            ::close(c);
            ++n;
        }
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

TEST(TcpLink, ASendToAPeerThatStopsReadingMeetsItsBoundReportsAndClosesAtOnce) {
    DeafPeer peer;
    VirtualClock clock;
    VirtualLoop loop(clock);
    SystemLinks links(loop);
    NoSimulator simulator;
    StringUpdateControl control(links, simulator);
    ASSERT_TRUE(control.setConnectMode(1).ok());
    ASSERT_TRUE(control.setNetworkAddress(u"127.0.0.1").ok());
    ASSERT_TRUE(control.setNetworkPort(static_cast<std::int16_t>(peer.port())).ok());
    ASSERT_TRUE(control.Initialize().ok());

    const std::u16string text(121, u'x');
    Result result;
    TickMs virtualSpent = 0;
    std::chrono::steady_clock::duration realSpent{};
    int calls = 0;
    for (; calls < 200'000 && result.ok(); ++calls) {
        const TickMs before = clock.ticks();
        const auto realBefore = std::chrono::steady_clock::now();
        result = control.UpdateString(u"A", text, 1, 0);
        virtualSpent = clock.ticks() - before;
        realSpent = std::chrono::steady_clock::now() - realBefore;
    }
    ASSERT_FALSE(result.ok()) << "the peer's buffers never filled in " << calls << " calls";
    EXPECT_EQ(result, (Result{Status::Failed, text::kNoSign}));
    // The bound of one send, no more and no less, on the loop's time...
    EXPECT_EQ(virtualSpent, TcpPacketLink::kSendLimitMs);
    // ...and closing does not wait for the peer in real time.
    EXPECT_LT(realSpent, std::chrono::seconds(2));
    EXPECT_FALSE(control.link()->IsOpen());
    EXPECT_EQ(control.link()->lastFailure().code, ETIMEDOUT);

    // The next call connects afresh.
    EXPECT_TRUE(control.UpdateString(u"A", u"again", 1, 0).ok());
    EXPECT_EQ(peer.acceptAll(), 2);
}

// The address may be IPv6, bare or in brackets: the string reaches a sign
// listening on ::1 only.
TEST(TcpLink, AnIPv6NetworkAddressReachesTheSign) {
    for (const char16_t* address : {u"::1", u"[::1]"}) {
        test_support::LoopbackPeer sign(test_support::LoopbackPeer::Mode::Collect, {}, 16, AF_INET6);
        PollLoop loop;
        SystemLinks links(loop);
        NoSimulator simulator;
        StringUpdateControl control(links, simulator);
        ASSERT_TRUE(control.setConnectMode(1).ok());
        ASSERT_TRUE(control.setNetworkAddress(address).ok());
        ASSERT_TRUE(control.setNetworkPort(static_cast<std::int16_t>(sign.port())).ok());
        ASSERT_TRUE(control.Initialize().ok());
        ASSERT_TRUE(control.UpdateString(u"A", u"six", 1, 0).ok());
        control.link()->Close();
        const auto ended = sign.waitEnded(1, std::chrono::seconds(10));
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_NE(ended[0].find("six"), std::string::npos);
    }
}

}  // namespace
}  // namespace vexil::str
