// TcpClient against real loopback peers. Peers that answer are waited for on
// a real-time loop with generous limits; the peer that never answers runs on
// virtual time, so its 30-second time-out passes at once.
#include "ports/tcp/tcp_client.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/poll_loop.h"
#include "platform/virtual_loop.h"
#include "ports/tcp/tcp_cause.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/loopback_socket.h"

namespace vexil::ports {
namespace {

using test_support::LoopbackPeer;
using namespace std::chrono_literals;

constexpr auto kPeerWait = 30s;

// One reply and what receiveReply must make of it. Rows with a NUL inside give `sent` an explicit
// length, since a plain literal would be cut at the first NUL.
struct ReplyCase {
    const char* name;
    std::string sent;  // what the peer answers
    std::size_t bufferSize;
    bool ok;
    std::string stored;  // what the buffer holds before its NUL
};

// A reply ends at EOT (0x04) or at a $ directly after ], and the end mark itself is stored. NULs
// are dropped before that test, so "]", NUL, "$" still ends the reply.
TEST(TcpClientReply, EndMarksNulsAndCapacity) {
    // In "1$2]x$]$" the first $ follows 1 and the second follows x, so only the last one ends the
    // reply. A buffer of 5 holds four bytes and the NUL: "ABC" with its EOT just fits, while the
    // eleven-byte reply fails and leaves "ABCD".
    const ReplyCase cases[] = {
        {"leading NULs, EOT", std::string("\0\0\0OK\x04", 6), 81, true, "OK\x04"},
        {"ends at $ after ]", "AB]$", 81, true, "AB]$"},
        {"$ without ] is data", "1$2]x$]$", 81, true, "1$2]x$]$"},
        {"a dropped NUL between ] and $", std::string("]\0$", 3), 81, true, "]$"},
        {"EOT alone", "\x04", 81, true, "\x04"},
        {"end mark fills the last byte", "ABC\x04", 5, true, "ABC\x04"},
        {"longer than the buffer", "ABCDEFGHIJ\x04", 5, false, "ABCD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer(LoopbackPeer::Mode::Reply, c.sent);
        PollLoop loop;
        TcpClient client("127.0.0.1", loop);
        ASSERT_TRUE(client.create());
        client.setPort(peer.port());
        // Connects without sending a byte, so the peer's reply comes unprompted.
        ASSERT_TRUE(client.sendText(""));
        // The 0x7f filling makes the c_str() comparison below depend on the NUL that receiveReply
        // writes after the stored bytes.
        std::string buffer(c.bufferSize, '\x7f');
        EXPECT_EQ(client.receiveReply(buffer), c.ok);
        EXPECT_EQ(std::string(buffer.c_str()), c.stored);
        // Holds for the reply that is too long as well: only the false result tells of it, not an
        // error code.
        EXPECT_EQ(client.lastError(), 0);
        EXPECT_TRUE(client.close());
    }
}

TEST(TcpClientReply, BytesAfterTheEndMarkStayForTheNextReply) {
    // Seven characters and the literal's own NUL make the 8. The first call stops at EOT; the
    // second drops the NUL before Y, stops at $ and does not take the Z. Both replies can arrive
    // in one read, so what follows the first mark must not be lost.
    LoopbackPeer peer(LoopbackPeer::Mode::Reply, std::string("X\x04\0Y]$Z", 8));
    PollLoop loop;
    TcpClient client("127.0.0.1", loop);
    ASSERT_TRUE(client.create());
    client.setPort(peer.port());
    ASSERT_TRUE(client.sendText(""));
    std::array<char, 16> buffer{};
    ASSERT_TRUE(client.receiveReply(buffer));
    EXPECT_STREQ(buffer.data(), "X\x04");
    ASSERT_TRUE(client.receiveReply(buffer));
    EXPECT_STREQ(buffer.data(), "Y]$");
    client.close();
}

TEST(TcpClientReply, PeerThatClosesEndsReceiveAndSendsWithoutASignal) {
    LoopbackPeer peer(LoopbackPeer::Mode::CloseAtOnce);
    PollLoop loop;
    TcpClient client("127.0.0.1", loop);
    ASSERT_TRUE(client.create());
    client.setPort(peer.port());
    ASSERT_TRUE(client.sendText(""));
    // Waits until the peer has closed, so the receive below meets the end of the stream and not a
    // silent connection.
    peer.waitEnded(1, kPeerWait);
    std::array<char, 16> buffer{};
    EXPECT_FALSE(client.receiveReply(buffer));
    EXPECT_EQ(client.lastError(), 0) << "a clean close by the peer is not an error of the socket";

    // The first send may still be taken by the kernel; a later one meets the
    // reset. Without MSG_NOSIGNAL this would end the process with SIGPIPE.
    bool failed = false;
    // Sends repeat until the reset has come back from the peer; the bound of 50 keeps the loop
    // finite if no send ever fails.
    for (int i = 0; i < 50 && !failed; ++i) failed = !client.sendText("data");
    ASSERT_TRUE(failed);
    // Which of the two comes depends on timing: ECONNRESET when the send is the first to report
    // the reset, EPIPE when the socket is already closed for writing.
    EXPECT_TRUE(client.lastError() == EPIPE || client.lastError() == ECONNRESET) << client.lastError();
    client.close();
}

TEST(TcpClientReply, SilentPeerTimesOutAfter30sWhileTheLoopKeepsRunning) {
    LoopbackPeer peer(LoopbackPeer::Mode::Collect);
    VirtualClock clock;
    VirtualLoop loop(clock, 50);  // real peers get 50 ms before virtual time jumps
    int ticks = 0;
    // Repeats every 1000 virtual milliseconds and runs only while something turns the loop, so the
    // count shows whether receiveReply does so.
    loop.startTimer(1000, [&] { ++ticks; });
    bool posted = false;
    TcpClient client("127.0.0.1", loop);
    ASSERT_TRUE(client.create());
    client.setPort(peer.port());
    ASSERT_TRUE(client.sendText("request"));

    // Queued before the wait starts and not run here; the flag can turn true only if receiveReply
    // turns the loop itself instead of blocking on the socket.
    loop.post([&] { posted = true; });
    const TickMs start = clock.ticks();
    std::array<char, 16> buffer{};
    EXPECT_FALSE(client.receiveReply(buffer));
    EXPECT_EQ(client.lastError(), ETIMEDOUT);
    EXPECT_GE(clock.ticks() - start, TcpClient::kReceiveTimeoutMs);
    // The wait may end up to a second late in virtual time, which leaves room for the steps in
    // which the clock jumps.
    EXPECT_LT(clock.ticks() - start, TcpClient::kReceiveTimeoutMs + 1000);
    EXPECT_TRUE(posted) << "posted calls run during the wait";
    // Thirty ticks of 1000 ms fit into 30 s, but the last falls on the deadline itself and may not
    // run before the wait ends, so 29 are enough.
    EXPECT_GE(ticks, 29) << "timers run during the wait";
    client.close();
}

TEST(TcpClientClose, CloseWhenSentWaitsTheLingerOnTheLoop) {
    const std::string bytes(64 * 1024, 'A');
    {
        SCOPED_TRACE("a peer that reads: every byte arrives before the end");
        LoopbackPeer peer(LoopbackPeer::Mode::Collect);
        PollLoop loop;
        TcpClient client("127.0.0.1", loop);
        ASSERT_TRUE(client.create());
        client.setPort(peer.port());
        ASSERT_TRUE(client.sendText(bytes));
        EXPECT_TRUE(client.closeWhenSent());
        // The socket is already given up when closeWhenSent returns, so no separate close()
        // follows.
        EXPECT_FALSE(client.hasSocket());
        const auto ended = peer.waitEnded(1, std::chrono::duration_cast<std::chrono::milliseconds>(kPeerWait));
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0], bytes);
    }
    SCOPED_TRACE("a peer that reads nothing: the linger runs out in virtual time");
    std::uint16_t port = 0;
    const int listener = test_support::listenLoopback(port);
    ASSERT_GE(listener, 0);
    // Set on the listener before the client connects, because an accepted connection takes over
    // its receive buffer size. The kernel raises 1 to its own minimum, which is still far too
    // small for 64 KiB, so bytes stay behind in the client's socket.
    const int small = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    VirtualClock clock;
    VirtualLoop loop(clock, 50);
    int ticks = 0;
    loop.startTimer(1000, [&] { ++ticks; });
    TcpClient client("127.0.0.1", loop);
    ASSERT_TRUE(client.create());
    client.setPort(port);
    ASSERT_TRUE(client.sendText(bytes)) << "the bytes wait in the client's socket";
    // The kernel completes the handshake from the backlog, which is why sendText could connect
    // before this accept. The accepted socket is never read, so its window stays shut.
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    const TickMs start = clock.ticks();
    const auto realStart = std::chrono::steady_clock::now();
    // True although the linger ran out with bytes unsent: the result does not tell whether the
    // peer got everything.
    EXPECT_TRUE(client.closeWhenSent());
    // Measured in real time, unlike the two checks below: a close() that blocked on SO_LINGER
    // would hold the thread for these seconds, which the virtual clock would not show.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(TcpClient::kLingerSeconds))
        << "the thread was not held";
    EXPECT_GE(clock.ticks() - start, TickMs{TcpClient::kLingerSeconds} * 1000);
    // The wait may overshoot the linger by up to kSentLookMaxMs, but by no more.
    EXPECT_LT(clock.ticks() - start, TickMs{TcpClient::kLingerSeconds} * 1000 + TcpClient::kSentLookMaxMs + 1);
    EXPECT_GE(ticks, TcpClient::kLingerSeconds - 1) << "timers run during the wait";
    EXPECT_FALSE(client.hasSocket());
    ::close(accepted);
    ::close(listener);
}

TEST(TcpClientConnect, FirstSendConnectsAndAChangedPortReconnects) {
    LoopbackPeer first(LoopbackPeer::Mode::Collect);
    LoopbackPeer second(LoopbackPeer::Mode::Collect);
    PollLoop loop;
    TcpClient client("127.0.0.1", loop);
    ASSERT_TRUE(client.create());
    // create() only makes the socket; 0 stands for a port not yet tried, and the connect is left
    // to the first send.
    EXPECT_EQ(client.connectedPort(), 0);

    client.setPort(first.port());
    ASSERT_TRUE(client.sendText("")) << "an empty text only connects";
    ASSERT_TRUE(client.sendText("one"));
    // The view is ten bytes long with a NUL at index 3, so only "two" goes out and the first peer
    // ends up with "onetwo".
    ASSERT_TRUE(client.sendText(std::string_view("two\0hidden", 10))) << "cut at the first NUL";
    EXPECT_EQ(client.connectedPort(), first.port());
    EXPECT_EQ(first.waitAccepted(1, kPeerWait), 1u);

    // Changing the port does nothing to the connection yet; the next sendText sees the difference,
    // closes the old connection and opens the new one.
    client.setPort(second.port());
    ASSERT_TRUE(client.sendText("three"));
    EXPECT_EQ(client.connectedPort(), second.port());
    const auto firstEnded = first.waitEnded(1, kPeerWait);
    ASSERT_EQ(firstEnded.size(), 1u) << "the old connection is closed";
    EXPECT_EQ(firstEnded[0], "onetwo") << "sends on the same port keep the connection";
    EXPECT_EQ(first.accepted(), 1u);

    // The peer reports a connection's bytes once it has ended, so the client must close before
    // they can be compared.
    ASSERT_TRUE(client.close());
    const auto secondEnded = second.waitEnded(1, kPeerWait);
    ASSERT_EQ(secondEnded.size(), 1u);
    EXPECT_EQ(secondEnded[0], "three");
    EXPECT_EQ(second.accepted(), 1u);
}

TEST(TcpClientConnect, LargeTextArrivesWholeThroughPartialSends) {
    LoopbackPeer peer(LoopbackPeer::Mode::Collect);
    PollLoop loop;
    TcpClient client("127.0.0.1", loop);
    ASSERT_TRUE(client.create());
    client.setPort(peer.port());
    // Far more than a socket buffer takes at once, so send() goes partial.
    std::string text(8u << 20, ' ');
    // The values run from 1 to 255 and then start again at 1: a 0 would make sendText cut the text
    // there. A period of 255 shares no factor with block sizes that are powers of two, so a lost
    // or repeated block shows as a shift.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(1 + i % 255);
    ASSERT_TRUE(client.sendText(text));
    ASSERT_TRUE(client.close());
    const auto ended = peer.waitEnded(1, kPeerWait);
    ASSERT_EQ(ended.size(), 1u);
    // Compared inside EXPECT_TRUE, so a mismatch prints two sizes and not 8 MiB of text.
    EXPECT_TRUE(ended[0] == text) << "received " << ended[0].size() << " of " << text.size() << " bytes";
}

TEST(TcpClientConnect, HostNamesAreLookedUpAndDottedQuadsUsedAsTheyStand) {
    LoopbackPeer peer(LoopbackPeer::Mode::Collect);
    PollLoop loop;
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        TcpClient client(host, loop);
        ASSERT_TRUE(client.create());
        client.setPort(peer.port());
        EXPECT_TRUE(client.sendText("x"));
        EXPECT_EQ(client.address().sin_family, AF_INET);
        EXPECT_EQ(ntohl(client.address().sin_addr.s_addr), INADDR_LOOPBACK);
        EXPECT_EQ(ntohs(client.address().sin_port), peer.port());
        client.close();
    }
    // "a..b" cannot be a DNS name, so the look-up fails without a query.
    TcpClient bad("a..b", loop);
    ASSERT_TRUE(bad.create());
    bad.setPort(peer.port());
    EXPECT_FALSE(bad.sendText("x"));
    // The resolver's EAI_ codes are negative in glibc while errno values are positive, so the sign
    // alone keeps the two apart.
    EXPECT_LT(bad.lastError(), 0) << "a look-up failure keeps the resolver's own code";
    EXPECT_EQ(bad.lastFailure().kind, ErrorKind::Resolver) << "told from errno by its kind";
    EXPECT_EQ(bad.lastFailure().code, bad.lastError());
    // rfind with position 0 can match only at the start, which makes this a prefix check; the text
    // after it is the resolver's own and may differ between systems.
    EXPECT_EQ(bad.lastFailure().describe().rfind("host look-up failed: ", 0), 0u) << bad.lastFailure().describe();
    EXPECT_EQ(bad.address().sin_addr.s_addr, 0u);
    // The port counts as used even though nothing was connected. A later send to the same port
    // therefore does not try again, as the refused connection further down shows.
    EXPECT_EQ(bad.connectedPort(), peer.port());
    bad.close();
}

// An IPv6 address connects on a socket of its family, bare or in brackets;
// the cause of a failure names the peer as the operator writes it.
TEST(TcpClientConnect, IPv6AddressesConnectAndFailuresNameThePeer) {
    LoopbackPeer peer(LoopbackPeer::Mode::Collect, {}, 16, AF_INET6);
    PollLoop loop;
    for (const char* host : {"::1", "[::1]"}) {
        SCOPED_TRACE(host);
        TcpClient client(host, loop);
        ASSERT_TRUE(client.create());
        client.setPort(peer.port());
        ASSERT_TRUE(client.sendText("six")) << client.lastFailure().describe();
        // Must be fatal: the cast below is valid only if the stored address really is a
        // sockaddr_in6.
        ASSERT_EQ(client.endpoint().ss_family, AF_INET6);
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(client.endpoint());
        EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr));
        EXPECT_EQ(ntohs(v6.sin6_port), peer.port());
        // Both spellings of the host give exactly one pair of brackets.
        EXPECT_EQ(client.peerText(), "[::1]:" + std::to_string(peer.port()));
        client.close();
    }
    // The loop made one connection for each spelling, so two must have ended.
    const auto ended = peer.waitEnded(2, kPeerWait);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0], "six");

    struct Case {
        const char* host;
        std::uint16_t port;
        std::string cause;
    };
    // With no listener on the port, loopback answers the connect with a refusal at once, so these
    // cases need no time-out.
    const std::uint16_t closed = test_support::unusedPort();
    // A literal address stands alone in the cause, while a name follows its resolved address in
    // parentheses. A failed look-up has no address to show, so it names the host without the port.
    const Case cases[] = {
        {"127.0.0.1", closed, "connection refused by 127.0.0.1:" + std::to_string(closed)},
        {"localhost", closed, "connection refused by 127.0.0.1:" + std::to_string(closed) + " (localhost)"},
        {"a..b", closed, "host look-up of a..b failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        TcpClient client(c.host, loop);
        ASSERT_TRUE(client.create());
        client.setPort(c.port);
        EXPECT_FALSE(client.sendText(""));
        EXPECT_EQ(withTcpCause(client).detail.rfind(c.cause, 0), 0u) << withTcpCause(client).detail;
        EXPECT_EQ(withTcpCause(client).code, client.lastError()) << "the code stays the socket's";
    }
}

TEST(TcpClientConnect, RefusedConnectionKeepsItsError) {
    PollLoop loop;
    TcpClient client("127.0.0.1", loop);
    ASSERT_TRUE(client.create());
    client.setPort(test_support::unusedPort());
    EXPECT_FALSE(client.sendText(""));
    EXPECT_EQ(client.lastError(), ECONNREFUSED);
    EXPECT_EQ(client.lastFailure().kind, ErrorKind::System);
    EXPECT_EQ(client.lastFailure().describe(), "ECONNREFUSED (Connection refused)");
    // The refused port is still the current one, so this send fails without a new connect; setPort
    // with another port is what brings one about.
    EXPECT_FALSE(client.sendText("x")) << "no reconnect on the same port";
    client.close();
}

TEST(TcpClientConnect, ConnectThatGetsNoAnswerTimesOutOnVirtualTime) {
    // A listener with a full backlog drops further connection requests, so
    // the next connect hears nothing at all.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Linux still queues one connection with a backlog of 0, so the three fillers below are more
    // than enough to fill it.
    ASSERT_EQ(::listen(listener, 0), 0);
    // The bind asked for port 0, so the port the kernel chose has to be read back before anyone
    // can connect to it.
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, because the fillers that find the queue full get no answer and would
        // otherwise hold the thread in connect().
        const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(f, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // Kept open to the end of the test: closing a filler early could free the queue and let
        // the client's connect through.
        fillers.push_back(f);
    }
    ::usleep(200'000);

    VirtualClock clock;
    VirtualLoop loop(clock, 50);
    TcpClient client("127.0.0.1", loop);
    ASSERT_TRUE(client.create());
    client.setPort(ntohs(addr.sin_port));
    const TickMs start = clock.ticks();
    EXPECT_FALSE(client.sendText(""));
    EXPECT_EQ(client.lastError(), ETIMEDOUT);
    // The connect made by a send falls under the send time-out, here spent in virtual time.
    EXPECT_GE(clock.ticks() - start, TcpClient::kSendTimeoutMs);
    client.close();
    for (int f : fillers) ::close(f);
    ::close(listener);
}

TEST(TcpClientSocket, OptionsAndCallsWithoutASocket) {
    PollLoop loop;
    TcpClient client("127.0.0.1", loop);
    std::array<char, 8> buffer{};
    // Before create() there is no socket, and every call must fail by its result alone without
    // touching a descriptor.
    EXPECT_FALSE(client.sendText("x"));
    EXPECT_FALSE(client.sendText(nullptr));
    EXPECT_FALSE(client.receiveReply(buffer));
    EXPECT_FALSE(client.close());
    EXPECT_FALSE(client.connect());
    EXPECT_EQ(client.lastError(), ENOTSOCK);

    ASSERT_TRUE(client.create());
    ASSERT_TRUE(client.hasSocket());
    linger lg{};
    socklen_t len = sizeof lg;
    // Asks the kernel through the native handle, so the test sees what the socket really has and
    // not what the client believes it set.
    ASSERT_EQ(::getsockopt(client.nativeHandle(), SOL_SOCKET, SO_LINGER, &lg, &len), 0);
    EXPECT_EQ(lg.l_onoff, 1);
    EXPECT_EQ(lg.l_linger, 5);
    for (int option : {SO_RCVTIMEO, SO_SNDTIMEO}) {
        timeval tv{};
        // getsockopt writes the size it used back into len, so len is set again before each call.
        len = sizeof tv;
        ASSERT_EQ(::getsockopt(client.nativeHandle(), SOL_SOCKET, option, &tv, &len), 0);
        EXPECT_EQ(tv.tv_sec, 30);
        EXPECT_EQ(tv.tv_usec, 0);
    }
    EXPECT_FALSE(client.receiveReply(std::span<char>())) << "no room for a reply";
    EXPECT_TRUE(client.close());
    EXPECT_FALSE(client.hasSocket());
}

namespace {

/// An open descriptor of a file that holds `bytes` (the name is gone).
int fileHolding(const std::string& bytes) {
    // A writable array and not a pointer to a literal, since mkstemp replaces the X characters in
    // place.
    char name[] = "/tmp/tcp_client_test.XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return -1;
    ::unlink(name);
    // A short write counts as a failure too; the descriptor is then closed here, and on success
    // the caller owns it. As the name is already unlinked, the file goes away with its last
    // descriptor.
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        ::close(fd);
        return -1;
    }
    // The write left the file position at the end, so the bytes can be reached only through an
    // explicit offset, as sendFileBytes is given.
    return fd;
}

}  // namespace

TEST(TcpClientFile, BytesGoFromTheFilesPagesAndWhatItNoLongerHoldsFromTheBytesRead) {
    // Larger than the socket takes at once, so the send waits for room too.
    std::string bytes(3 << 20, '\0');
    // The letters repeat every 23 bytes, so a send from a wrong offset is likely to show: byte
    // 1000 is "l", because 1000 % 23 is 11.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
    const int file = fileHolding(bytes);
    // A file of its own, because it is cut short below while the other must keep all its bytes.
    const int shrunk = fileHolding(bytes);
    ASSERT_GE(file, 0);
    ASSERT_GE(shrunk, 0);
    // This one shrank after it was read: the rest goes from what was read.
    ASSERT_EQ(::ftruncate(shrunk, 5000), 0);
    LoopbackPeer peer(LoopbackPeer::Mode::Collect);
    PollLoop loop;
    TcpClient client("127.0.0.1", loop);
    ASSERT_TRUE(client.create());
    client.setPort(peer.port());
    // The view and the file offset have to agree: the first byte of `tail` is byte 1000 of the
    // file.
    const std::string_view tail = std::string_view(bytes).substr(1000);
    ASSERT_TRUE(client.sendFileBytes(tail, file, 1000)) << "from an offset";
    // The file now holds 5000 of 3145728 bytes, so the other 3140728 must come from `bytes`,
    // joined without a gap or a repeat.
    ASSERT_TRUE(client.sendFileBytes(bytes, shrunk, 0));
    client.close();
    const auto ended = peer.waitEnded(1, kPeerWait);
    ::close(file);
    ::close(shrunk);
    ASSERT_EQ(ended.size(), 1u);
    // Both sends share one connection, so the peer sees a single stream in call order, 6290456
    // bytes long.
    EXPECT_TRUE(ended[0] == std::string(tail) + bytes) << "got " << ended[0].size() << " bytes";
}

TEST(TcpClientFile, PeerThatResetGivesAnErrorNotASignal) {
    const int file = fileHolding(std::string(64 << 10, 'x'));
    ASSERT_GE(file, 0);
    LoopbackPeer peer(LoopbackPeer::Mode::CloseAtOnce);
    PollLoop loop;
    TcpClient client("127.0.0.1", loop);
    ASSERT_TRUE(client.create());
    client.setPort(peer.port());
    ASSERT_TRUE(client.sendText(""));
    peer.waitEnded(1, kPeerWait);
    const std::string bytes(64 << 10, 'x');
    bool failed = false;
    // The same range is sent each time from offset 0, which works because a send does not depend
    // on the file position.
    for (int i = 0; i < 50 && !failed; ++i) failed = !client.sendFileBytes(bytes, file, 0);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(client.lastError() == EPIPE || client.lastError() == ECONNRESET) << client.lastError();
    // A send that blocks SIGPIPE, where MSG_NOSIGNAL cannot be used, would leave the signal
    // pending, and it would strike once unblocked. Surviving the loop is thus not enough; the
    // pending set must be free of it too.
    sigset_t pending;
    sigemptyset(&pending);
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "no SIGPIPE is left behind";
    client.close();
    ::close(file);
}
}  // namespace
}  // namespace vexil::ports
