// The sign's lines on real loopback sockets and pseudo-terminals, served by
// a poll loop that the test turns: connections at once, their limit, a
// packet too long, a silent peer; a pseudo-terminal behind a link and an
// opened serial device.
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/poll_loop.h"
#include "signproto/status.h"
#include "tests/support/files.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/pty_pair.h"
#include "vexilsim/core/wire_listener.h"
#include "vexilsim/core/wire_serial.h"

namespace vexil::sim {
namespace {

using namespace std::chrono_literals;

// An 8-byte status read. The tests take its answer to be 12 bytes, which is why they wait for
// multiples of 12. The literal is split so that the F is not read as another digit of \x02.
const std::string kRead = std::string("\x01Z00\x02"
                                      "F*\x04");

/// A client of the test: a blocking loopback connection.
class Client {
public:
    // The kernel completes a loopback connection from the listening socket's queue, so this
    // returns before the simulator has accepted it. Tests that depend on the order turn the loop
    // until the listener counts the connection.
    explicit Client(std::uint16_t port) { fd_ = test_support::connectLoopback(port); }
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    void send(std::string_view bytes) const {
        // The peer may have closed already, and without MSG_NOSIGNAL that would kill the test
        // process with SIGPIPE. The result is dropped, because tests notice a close through
        // closedByPeer().
        [[maybe_unused]] const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    /// What has arrived, without waiting.
    std::string take() {
        char b[512];
        ssize_t n;
        while ((n = ::recv(fd_, b, sizeof b, MSG_DONTWAIT)) > 0) got_.append(b, static_cast<std::size_t>(n));
        // A result of 0 is the orderly end of the stream, while -1 with nothing waiting leaves the
        // flag alone.
        if (n == 0) closed_ = true;
        // Gives everything received since the connection began, not only what is new, so the sizes
        // in the tests add up: 12 after one answer, 24 after two.
        return got_;
    }
    bool closedByPeer() {
        // A close becomes visible only after the bytes in front of it have been read, so they are
        // taken first. They stay in got_ and are not lost to a later take().
        take();
        return closed_;
    }

private:
    int fd_ = -1;
    bool closed_ = false;
    std::string got_;
};

// Clients and simulator share one thread: nothing is accepted, read or answered unless a test
// turns loop_. A test must therefore pump for whatever it expects and never block on a client.
class LinesTest : public ::testing::Test {
protected:
    LinesTest() : core_(display(), vexil::ProfileFile(dir_ / "vexilsim.ini")) {
        core_.applySizing(display(), 0, ScreenRoom{1 << 20, 1 << 20}, /*threaded=*/false);
    }
    static DisplayConfig display() {
        DisplayConfig d = defaultDisplayConfig();
        d.columns = 40;
        d.rows = 8;
        return d;
    }
    /// Turns the loop until `done` holds (at most 5 s of real time).
    bool pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        // `done` is asked before the first turn and again after each one, and the time is looked
        // at only when it does not hold, so a result from the last turn still counts. `done` may
        // have effects of its own, as in readLine().
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            loop_.waitFor(10);
        }
        return true;
    }
    std::unique_ptr<WireListener> listen(const WireListener::Limits& limits = {}) {
        std::string error;
        auto l = WireListener::open(loop_, sign_, ListenAddress{"127.0.0.1", 0}, limits, &error);
        EXPECT_TRUE(l) << error;
        return l;
    }

    // Built in this order and destroyed in reverse: core_ takes a path in dir_, and sign_ uses
    // core_ and clock_. Listeners and lines are locals of the tests, so they go before the loop
    // and the sign they were opened with.
    vexil::test_support::TempDir dir_{"vexilsim-lines"};
    vexil::PollLoop loop_;
    SignClock clock_;
    SimulatorCore core_;
    WireSign sign_{core_, clock_};
};

TEST_F(LinesTest, ListenAddressesRead) {
    std::string error;
    auto a = parseListenAddress("7000", &error);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "127.0.0.1") << "no host: loopback only";
    EXPECT_EQ(a->port, 7000);
    // Port 0 is accepted, which listen() relies on to get a free port.
    a = parseListenAddress("0.0.0.0:0", &error);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "0.0.0.0");
    a = parseListenAddress("[::1]:7001", &error);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "::1");
    // Among these, 70000 is above the largest port 65535, ":7000" has an empty host, "::1:7000"
    // does not show where the address ends without brackets, and "[::1]7000" lacks the colon after
    // them.
    for (const char* bad : {"", "x", "70000", ":7000", "::1:7000", "[::1]7000", "host:-1"})
        EXPECT_FALSE(parseListenAddress(bad, &error)) << bad;
}

TEST_F(LinesTest, ConnectionsAtOnceKeepTheirPacketsApart) {
    auto listener = listen();
    Client a(listener->port()), b(listener->port());
    ASSERT_TRUE(a.connected() && b.connected());
    // Interleaved halves: a packet is whole only with its own connection's bytes.
    a.send("\x01Z00\x02"
           "AAFR");
    // The same kind of packet with its control bytes spelled out as text, so the two connections
    // also differ in notation.
    b.send("_01Z00_02ABSE");
    // Waiting for buffered bytes makes the simulator read at least one half before the other
    // halves are sent. Otherwise a packet could arrive in one piece and the test would show
    // nothing.
    ASSERT_TRUE(pumpUntil([&] { return listener->openConnections() == 2 && listener->bufferedBytes() > 0; }));
    a.send("OM A\x04" + kRead);
    b.send("COND_04_01Z00_02F*_04");
    ASSERT_TRUE(pumpUntil([&] { return a.take().size() >= 12 && b.take().size() >= 12; }));
    EXPECT_EQ(signproto::statusByte(a.take()), 0x40);
    EXPECT_EQ(signproto::statusByte(b.take()), 0x40);
    // Connection a writes the text with label A and b the one with label B. The comparison covers
    // the order of the labels as well as their presence.
    EXPECT_EQ(core_.display().textLabels(), (std::vector<std::uint8_t>{'B', 'A'}));
}

TEST_F(LinesTest, TheLimitOfConnectionsClosesTheOneSilentLongest) {
    WireListener::Limits limits;
    limits.connections = 2;
    auto listener = listen(limits);
    Client first(listener->port());
    // Each client is seen as accepted before the next connects, so it is certain which one is
    // older.
    ASSERT_TRUE(pumpUntil([&] { return listener->openConnections() == 1; }));
    Client second(listener->port());
    ASSERT_TRUE(pumpUntil([&] { return listener->openConnections() == 2; }));
    // The answered request makes `second` the one heard from last, which leaves `first` as the one
    // to go.
    second.send(kRead);
    ASSERT_TRUE(pumpUntil([&] { return !second.take().empty(); }));
    Client third(listener->port());
    ASSERT_TRUE(pumpUntil([&] { return first.closedByPeer(); }));
    third.send(kRead);
    second.send(kRead);
    // The 24 bytes are the two answers of `second`, so its connection has worked on after the
    // third one was let in.
    EXPECT_TRUE(pumpUntil([&] { return !third.take().empty() && second.take().size() >= 24; }));
    EXPECT_EQ(listener->openConnections(), 2u);
}

TEST_F(LinesTest, ConnectionsOpenedQuicklyGiveTheirPlacesBeforeOneInConversation) {
    WireListener::Limits limits;
    // Talker and partial take two places, which leaves a single one for all the connections opened
    // in the rounds below.
    limits.connections = 3;
    auto listener = listen(limits);
    Client talker(listener->port());
    Client partial(listener->port());
    partial.send("\x01Z00\x02");
    ASSERT_TRUE(pumpUntil([&] { return listener->openConnections() == 2 && listener->bufferedBytes() > 0; }));
    // A client opening connection after connection, between the talker's
    // requests: each new one closes the mute one before it.
    std::vector<std::unique_ptr<Client>> flood;
    for (std::size_t round = 1; round <= 10; ++round) {
        talker.send(kRead);
        // The talker's answers add up, so round 3, for example, waits for 36 bytes.
        ASSERT_TRUE(pumpUntil([&] { return talker.take().size() >= 12 * round; })) << round;
        flood.push_back(std::make_unique<Client>(listener->port()));
        // Talker and partial were the first two accepted, so round 1 waits for a count of 3.
        // Waiting in each round has the newcomers let in one at a time instead of piling up in the
        // kernel's queue.
        ASSERT_TRUE(pumpUntil([&] { return listener->acceptedConnections() == round + 2; })) << round;
    }
    EXPECT_FALSE(talker.closedByPeer());
    EXPECT_FALSE(partial.closedByPeer());
    EXPECT_EQ(listener->openConnections(), 3u);
    // The last connection is left out, since nothing came after it to take its place.
    for (std::size_t i = 0; i + 1 < flood.size(); ++i) EXPECT_TRUE(flood[i]->closedByPeer()) << i;

    // With none mute left, one that has sent no whole packet goes first.
    flood.back()->send("\x01Z00");
    // Partial holds 5 bytes and the last newcomer adds 4. More than 6 therefore proves that the
    // newcomer's bytes have been read and that it no longer counts as mute.
    ASSERT_TRUE(pumpUntil([&] { return listener->bufferedBytes() > 6; }));
    Client next(listener->port());
    // Neither partial nor the last newcomer has sent a whole packet, and the one that has been
    // waiting longer gives way.
    ASSERT_TRUE(pumpUntil([&] { return partial.closedByPeer(); }));
    talker.send(kRead);
    // Ten answers came in the rounds, so this waits for the eleventh.
    EXPECT_TRUE(pumpUntil([&] { return talker.take().size() >= 12 * 11; }));
    EXPECT_FALSE(talker.closedByPeer());
    EXPECT_FALSE(flood.back()->closedByPeer());
}

TEST_F(LinesTest, APacketTooLongClosesItsConnectionAndIsReported) {
    WireListener::Limits limits;
    limits.packetCapacity = 1024;
    auto listener = listen(limits);
    Client flood(listener->port()), other(listener->port());
    // More than 4 KB without an EOT against a capacity of 1024, so the limit is reached long
    // before any end could come.
    flood.send("\x01Z00\x02"
               "AA" +
               std::string(4096, 'x'));
    ASSERT_TRUE(pumpUntil([&] { return flood.closedByPeer(); }));
    EXPECT_LE(listener->bufferedBytes(), 1024u);
    other.send(kRead);
    ASSERT_TRUE(pumpUntil([&] { return other.take().size() >= 12; }));
    const auto status = signproto::decodeStatus(other.take());
    // The overflow is kept by the sign, not by the connection that caused it, so a status read on
    // another connection reports it.
    EXPECT_EQ(status.conditions, std::vector<signproto::StatusCondition>{signproto::StatusCondition::BufferOverflow});
}

TEST_F(LinesTest, ASilentPeerIsClosedAfterTheIdleTime) {
    WireListener::Limits limits;
    limits.idleMs = 100;
    auto listener = listen(limits);
    Client silent(listener->port());
    silent.send("\x01Z00\x02"
                "AAHALF");
    ASSERT_TRUE(pumpUntil([&] { return silent.closedByPeer(); }));
    EXPECT_EQ(listener->openConnections(), 0u);
    // The half packet is dropped with its connection, and none of it reaches the display.
    EXPECT_TRUE(core_.display().textLabels().empty());
}

/// Reads from `fd` (non-blocking) while the loop turns, until `bytes` bytes came.
std::string readLine(int fd, std::size_t bytes, const std::function<bool(const std::function<bool()>&)>& pump) {
    std::string got;
    // The descriptor must not block, because the loop that produces the answer runs on this same
    // thread. If the pump runs out of time, the bytes read so far are returned and the caller's
    // check decides.
    pump([&] {
        char b[256];
        const ssize_t n = ::read(fd, b, sizeof b);
        if (n > 0) got.append(b, static_cast<std::size_t>(n));
        return got.size() >= bytes;
    });
    return got;
}

TEST_F(LinesTest, APseudoTerminalBehindItsLinkServesOneOpenerAfterAnother) {
    const auto link = dir_ / "com3";
    std::string error;
    auto line = WireSerialLine::openPty(loop_, sign_, link, &error);
    ASSERT_TRUE(line) << error;
    ASSERT_EQ(std::filesystem::read_symlink(link).string(), line->devicePath());
    auto pump = [this](const std::function<bool()>& done) { return pumpUntil(done); };
    // The second run shows that the first client's close did not end the line. When the last
    // opener of a terminal goes, the side that holds the master sees a hang-up, which here must
    // not count as the end of the device.
    for (int run = 0; run < 2; ++run) {
        const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // A preamble of NUL bytes, a text packet and a status read go out in one write. Only the
        // read is answered, so 12 bytes are all there is to wait for.
        const std::string job = std::string(20, '\0') +
                                "\x01Z00\x02"
                                "AARUN" +
                                std::to_string(run) + "\x04" + kRead;
        ASSERT_EQ(::write(fd, job.data(), job.size()), static_cast<ssize_t>(job.size()));
        const std::string answer = readLine(fd, 12, pump);
        EXPECT_EQ(signproto::statusByte(answer), 0x40) << "run " << run;
        ::close(fd);  // as a program closes its port between jobs
    }
    EXPECT_TRUE(line->open());
    line.reset();
    // symlink_status looks at the link itself. A plain exists() would follow it, and would also
    // give false for a link left behind whose terminal is gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "the link goes with the line";
}

TEST_F(LinesTest, APseudoTerminalLinkReplacesOnlyALink) {
    std::string error;
    const auto file = dir_ / "taken";
    vexil::test_support::writeFile(file, "keep");
    EXPECT_FALSE(WireSerialLine::openPty(loop_, sign_, file, &error));
    EXPECT_NE(error.find("other than a link"), std::string::npos) << error;
    EXPECT_EQ(vexil::test_support::readFile(file), "keep");
    const auto stale = dir_ / "stale";
    // A link to nothing, like one left by a run that did not clean up, may be replaced, while the
    // ordinary file above had to be refused and keep its content.
    std::filesystem::create_symlink("/nonexistent", stale);
    EXPECT_TRUE(WireSerialLine::openPty(loop_, sign_, stale, &error)) << error;
}

TEST_F(LinesTest, ASerialDeviceIsHeldExclusivelyAndAnswers) {
    // The slave end plays the serial device that the simulator opens, and the test talks to it
    // through the master end.
    vexil::test_support::PtyPair pty;
    std::string error;
    auto line = WireSerialLine::openDevice(loop_, sign_, pty.slavePath(), 19200, &error);
    ASSERT_TRUE(line) << error;
    // The first line is still open here, so the second attempt on the same device has to fail.
    EXPECT_FALSE(WireSerialLine::openDevice(loop_, sign_, pty.slavePath(), 19200, &error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_FALSE(WireSerialLine::openDevice(loop_, sign_, (dir_ / "missing").string(), 9600, &error));
    EXPECT_NE(error.find("no such device"), std::string::npos) << error;

    // Bytes before the first start are passed over. The packet with the command Q is taken but not
    // understood, and the status read behind it reports that.
    pty.send("garbage\x01Z00\x02"
             "QX\x04" +
             kRead);
    auto pump = [this](const std::function<bool()>& done) { return pumpUntil(done); };
    const std::string answer = readLine(pty.master(), 12, pump);
    EXPECT_EQ(signproto::decodeStatus(answer).conditions,
              std::vector<signproto::StatusCondition>{signproto::StatusCondition::IllegalCommand});
}

}  // namespace
}  // namespace vexil::sim
