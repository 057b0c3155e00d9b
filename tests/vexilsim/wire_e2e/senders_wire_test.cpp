// The network tester and the string update control's command-line host
// against the simulator on a loopback port. Each sender is tested twice:
// with the bytes that its description gives, sent by the test, so the
// simulator's side holds whether or not the sender is built; and with the
// real program from VEXIL_BIN_DIR, skipped with a message while it is not.
#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/ipv6_only_name.h"
#include "tests/support/loopback_socket.h"
#include "wire_e2e_fixture.h"

namespace vexil::sim::wire_e2e {
namespace {

/// Sends `bytes` over one loopback connection to `port` (on ::1 for
/// AF_INET6) and closes it.
bool sendOver(int port, const std::string& bytes, int family = AF_INET) {
    const int fd = test_support::connectLoopback(static_cast<std::uint16_t>(port), family);
    if (fd < 0) return false;
    const bool ok = test_support::sendAll(fd, bytes);
    ::close(fd);
    return ok;
}

/// The tester's message for one address: the memory configuration packet,
/// then the text of file A with the address and the pass number.
std::string testerMessage(const std::string& hh, const std::string& pass) {
    return "\x01Z" + hh + "04\x02" + "E$AAU0100FF00\x04" + "\x01Z" + hh + "02\x02" +
           "AA\x1b b\x1c"
           "1\x1a"
           "3\tSign Addr:" +
           hh + " Msg:" + pass + "\x04";
}

std::string hex2(int v) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", v);
    return buf;
}

/// A program of the suite that may not be built yet.
std::filesystem::path sender(const char* name) { return test_support::binDir() / name; }

class SendersWire : public WireE2e {};

TEST_F(SendersWire, TheTestersAddressesReachOnlyTheSimulatorsOwn) {
    HeadlessSim sim(dir_, {"--listen", "127.0.0.1:0", "--address", "0A"});
    ASSERT_TRUE(sim.ready()) << sim.output();
    // One pass: addresses 01 to FF in turn, first pass without a number.
    std::string pass;
    for (int address = 1; address <= 255; ++address) pass += testerMessage(hex2(address), "");
    ASSERT_TRUE(sendOver(sim.port(), pass));
    // The message runs over two pages without a hold: the first one names
    // the address.
    const std::string own = rendered({testerMessage("0A", "")}, {}, 5);
    ASSERT_NE(own, rendered({testerMessage("FF", "")}, {}, 5));
    EXPECT_EQ(sim.showsEventually(own), own);
}

TEST_F(SendersWire, TheRealTesterReachesOnlyTheSimulatorsOwnAddress) {
    if (!std::filesystem::exists(sender("linkprobe")))
        GTEST_SKIP() << "linkprobe is not built in " << test_support::binDir().string()
                     << ": the network tester's end-to-end test runs once it is";
    HeadlessSim sim(dir_, {"--listen", "127.0.0.1:0", "--address", "0A"});
    ASSERT_TRUE(sim.ready()) << sim.output();
    // One TCP/IP pass to every address, then the tester ends.
    const auto run = test_support::runProgram(
        sender("linkprobe"), {"--headless", "--tcp", "127.0.0.1:" + std::to_string(sim.port()), "--passes", "1"},
        dir_.path(), 120s);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string own = rendered({testerMessage("0A", "")}, {}, 5);
    EXPECT_EQ(sim.showsEventually(own), own);
}

/// The control's string packet: address, label, flash, colour, text.
std::string stringPacket(const std::string& hh, char label, int flash, int colour, const std::string& text) {
    return "\x01Z" + hh + "\x02G" + std::string(1, label) + "\x07" + std::to_string(flash) + "\x1c" +
           std::to_string(colour) + text + "\x04";
}

/// A text file that shows string file 1.
const std::string kShowsString = "\x01Z00\x02"
                                 "AA\x1b"
                                 "0b\x10"
                                 "1\x04";

TEST_F(SendersWire, AStringPacketIsShownByTheTextThatCallsIt) {
    HeadlessSim sim(dir_, {"--listen", "127.0.0.1:0", "--address", "0A"});
    ASSERT_TRUE(sim.ready()) << sim.output();
    ASSERT_TRUE(sendOver(sim.port(), kShowsString));
    const std::string empty = rendered({kShowsString});
    EXPECT_EQ(sim.showsEventually(empty), empty);
    // The example of the control's description: address 01, label A, flash
    // 0, colour 2, HELLO is 01 5A 30 31 02 47 41 07 30 1C 32 48 45 4C 4C 4F 04.
    ASSERT_EQ(stringPacket("01", 'A', 0, 2, "HELLO"),
              std::string("\x01\x5A\x30\x31\x02\x47\x41\x07\x30\x1C\x32\x48\x45\x4C\x4C\x4F\x04"));
    const std::string packet = stringPacket("0A", '1', 0, 2, "FROM THE HOST");
    ASSERT_TRUE(sendOver(sim.port(), packet));
    const std::string want = rendered({kShowsString, packet});
    ASSERT_NE(want, empty);
    EXPECT_EQ(sim.showsEventually(want), want);
}

TEST_F(SendersWire, TheRealControlHostWritesAStringTheTextShows) {
    if (!std::filesystem::exists(sender("vexilstr")))
        GTEST_SKIP() << "vexilstr (the control's command-line host) is not built in " << test_support::binDir().string()
                     << ": its end-to-end test runs once it is";
    HeadlessSim sim(dir_, {"--listen", "127.0.0.1:0", "--address", "0A"});
    ASSERT_TRUE(sim.ready()) << sim.output();
    ASSERT_TRUE(sendOver(sim.port(), kShowsString));
    // Address 10, label 1, colour 2, flash 0, over TCP/IP.
    const auto run = test_support::runProgram(sender("vexilstr"),
                                              {"--tcp", "127.0.0.1:" + std::to_string(sim.port()), "--address", "10",
                                               "--label", "1", "--color", "2", "FROM THE HOST"},
                                              dir_.path(), 60s);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string want = rendered({kShowsString, stringPacket("0A", '1', 0, 2, "FROM THE HOST")});
    EXPECT_EQ(sim.showsEventually(want), want);
}

// The tester and the control's host reach a sign by a host name that
// resolves to ::1 only, with the simulator listening there alone.
TEST_F(SendersWire, TheRealTesterAndControlHostReachAHostWithOnlyAnIPv6Address) {
    const test_support::Ipv6OnlyName name;
    if (!name.ready()) GTEST_SKIP() << name.whyNot();
    for (const char* program : {"linkprobe", "vexilstr"})
        if (!std::filesystem::exists(sender(program)))
            GTEST_SKIP() << program << " is not built in " << test_support::binDir().string();
    HeadlessSim sim(dir_, {"--listen", "[::1]:0", "--address", "0A"});
    ASSERT_TRUE(sim.ready()) << sim.output();
    ASSERT_NE(sim.port(), 0) << sim.output();
    const std::string target = std::string(name.kName) + ":" + std::to_string(sim.port());

    const auto probe = test_support::runProgram(sender("linkprobe"), {"--headless", "--tcp", target, "--passes", "1"},
                                                dir_.path(), 120s);
    ASSERT_EQ(probe.status, 0) << probe.err;
    const std::string own = rendered({testerMessage("0A", "")}, {}, 5);
    EXPECT_EQ(sim.showsEventually(own), own);

    ASSERT_TRUE(sendOver(sim.port(), kShowsString, AF_INET6));
    const auto control = test_support::runProgram(
        sender("vexilstr"), {"--tcp", target, "--address", "10", "--label", "1", "--color", "2", "BY NAME"},
        dir_.path(), 60s);
    ASSERT_EQ(control.status, 0) << control.err;
    const std::string want = rendered({kShowsString, stringPacket("0A", '1', 0, 2, "BY NAME")});
    EXPECT_EQ(sim.showsEventually(want), want);
}

}  // namespace
}  // namespace vexil::sim::wire_e2e
