// The peers as the end-to-end tests use them: on a thread of their own in
// real time, talked to over plain sockets and pty descriptors.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/peers/sign_peers.h"
#include "tests/support/loopback_socket.h"

namespace vexil::test_peers {
namespace {

// Reads from `fd` until `until` is in what came, or 5 s of real time pass.
std::string readUntil(int fd, const std::string& until) {
    std::string got;
    // At most 50 turns of up to 100 ms each, 50 x 100 ms = 5 s; a turn that reads bytes counts
    // too. The search covers all that came so far, so a marker split over two reads is still
    // found.
    for (int i = 0; i < 50 && got.find(until) == std::string::npos; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // End of file or a read error ends the wait early; the caller gets what came until then
        // and its comparison fails on that.
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

TEST(PeerThread, ATcpSignAnswersEachConnectionInItsNotation) {
    FakeSign sign(FakeSign::Transport::Tcp);
    sign.setStatus(0x11);
    // Declared after the sign it runs, so it is destroyed first.
    PeerThread peers;
    peers.attach(sign);

    // Round 0 asks in bracket notation and round 1 in underscore notation, each on a new
    // connection. The answer must use the notation of its request, while the status byte 0x11
    // stays a raw byte in both.
    for (int round = 0; round < 2; ++round) {
        const int fd = test_support::connectLoopback(sign.port());
        ASSERT_GE(fd, 0);
        const std::string request = round == 0 ? "]!Z01]\"F*]$" : "_01Z01_02F*_04";
        ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
        const std::string answer = readUntil(fd, round == 0 ? "]$" : "_04");
        EXPECT_EQ(answer, round == 0 ? "]!000]\"E*\x11]$" : "_01000_02E*\x11_04");
        ::close(fd);
    }
    // The sign runs on another thread, hence the wait with a limit; the assertion also guards the
    // indexing below.
    ASSERT_EQ(sign.waitPackets(2, std::chrono::seconds(5)), 2u);
    const auto packets = sign.packets();
    EXPECT_EQ(packets[0].connection, 1);
    EXPECT_EQ(packets[1].connection, 2);
    EXPECT_EQ(sign.connections(), 2u);
}

TEST(PeerThread, AModemCarriesTheLineToItsSignAfterConnect) {
    FakeSign sign(FakeSign::Transport::None);
    FakeModem modem(sign);
    PeerThread peers;
    peers.attach(sign);
    peers.attach(modem);

    // O_NOCTTY keeps the pty from becoming the test's controlling terminal.
    const int fd = ::open(modem.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    // Raw mode turns off the terminal's own echo, line buffering and CR/LF translation, which
    // would otherwise alter the bytes compared exactly below.
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    // An ASSERT inside the lambda leaves only the lambda; the test itself goes on after a failed
    // write.
    auto say = [&](const std::string& s) {
        ASSERT_EQ(::write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size()));
    };

    say("ATE0\r");
    // Only searched for OK, since the command's own echo may still come before it. The dial's
    // reply below is compared whole.
    EXPECT_NE(readUntil(fd, "OK\r\n").find("OK"), std::string::npos);
    say("ATDT5551234\r");
    EXPECT_EQ(readUntil(fd, "9600\r\n"), "\r\nCONNECT 9600\r\n");
    // The 20 zero bytes ahead of the packet are counted in zerosBefore below. The literal is split
    // because 'F' would be read as part of the hex escape.
    say(std::string(20, '\0') + "\x01Z01\x02"
                                "F*\x04");
    EXPECT_EQ(readUntil(fd, "\x04"), std::string(3, '\0') + "\x01"
                                                            "000\x02"
                                                            "E*\x40\x04");
    say("+++");
    EXPECT_NE(readUntil(fd, "OK\r\n").find("OK"), std::string::npos);
    say("ATH0\r");
    // Waits for the modem to handle the hang-up before the port closes and the counters are read.
    readUntil(fd, "OK\r\n");
    ::close(fd);

    EXPECT_EQ(modem.dials(), 1);
    EXPECT_EQ(modem.hangUps(), 1);
    EXPECT_EQ(modem.escapes(), 1);
    const auto packets = sign.packets();
    // Just the status request: neither the modem commands nor the escape became a packet at the
    // sign.
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].zerosBefore, 20u);
    EXPECT_TRUE(packets[0].isReadStatus());
}

}  // namespace
}  // namespace vexil::test_peers
