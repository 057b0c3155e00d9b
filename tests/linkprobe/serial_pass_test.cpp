// Serial passes against pseudo-terminals named in a private device map, on
// virtual time: the exact bytes on every checked port, the pass timer, the
// settings the line gets, the failures that stop the tester, and Stop in the
// middle of a pass. A pseudo-terminal keeps the speed and stop bits of a line
// but not its parity or data bits, so those two are not read back here.
#include <fcntl.h>
#include <termios.h>

#include <gtest/gtest.h>

#include "linkprobe/core/texts.h"
#include "ports/serial/serial_library.h"
#include "probe_fixture.h"
#include "tests/support/device_map.h"

namespace vexil::probe {
namespace {

using test_support::DeviceMap;
using test_support::PtyPair;

// Writes to the line from a second opener of its slave side until the far
// end's buffer is full; returns the bytes written.
std::size_t fillLine(const PtyPair& pty) {
    const int fd = ::open(pty.slavePath().c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return 0;
    const std::string junk(1024, 'x');
    std::size_t filled = 0;
    while (true) {
        const ssize_t n = ::write(fd, junk.data(), junk.size());
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return filled;
}

class SerialPassTest : public ::testing::Test, protected test::TesterOnVirtualTime {
protected:
    SerialPassTest() {
        map.map(0, com1.slavePath());
        map.map(2, com3.slavePath());
        host.current.mode = Mode::Serial;
        host.current.ports = {0};
    }

    DeviceMap map;
    PtyPair com1;
    PtyPair com3;
};

TEST_F(SerialPassTest, EveryAddressOnEveryCheckedPortThenTheNextPassFiveSecondsLater) {
    host.current.ports = {0, 2};
    test::LineCollector far1(com1), far3(com3);
    tester.start();
    EXPECT_EQ(host.caption, "Stop");
    ASSERT_TRUE(runUntil([&] { return host.reports.size() == 2; }, 20'000));
    tester.stop();

    const std::string expected = test::allAddressBytes("") + test::allAddressBytes("1");
    EXPECT_TRUE(test::sameBytes(far1.bytes(), expected));
    EXPECT_TRUE(test::sameBytes(far3.bytes(), expected));
    EXPECT_EQ(host.reports[0].number, "");
    EXPECT_EQ(host.reports[0].bytes, 2 * test::allAddressBytes("").size());
    ASSERT_GE(host.statuses.size(), 4u);
    EXPECT_EQ(host.statuses[0].second, "Sending Broadcast #  ");
    EXPECT_EQ(host.statuses[1].second.rfind("Broadcast #  Complete (", 0), 0u) << host.statuses[1].second;
    EXPECT_EQ(host.statuses[2].second, "Sending Broadcast #  1");
    // The pass timer was enabled when the first pass ended.
    EXPECT_EQ(host.statuses[2].first - host.statuses[1].first, Tester::kPassIntervalMs);
    EXPECT_EQ(host.caption, "Start");
    EXPECT_FALSE(tester.serialPortOpen());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SerialPassTest, BroadcastPassesCountOnAndWrapAfterNineNineNine) {
    host.current.broadcast = true;
    tester.setPassNumber(PassNumber(998));
    test::LineCollector far(com1);
    tester.start();
    ASSERT_TRUE(runUntil([&] { return host.reports.size() == 3; }, 20'000));
    tester.stop();
    EXPECT_TRUE(test::sameBytes(far.bytes(),
                                test::broadcastBytes("998") + test::broadcastBytes("999") + test::broadcastBytes("0")));
    EXPECT_EQ(tester.passNumber().text(), "1");
}

TEST_F(SerialPassTest, PortsOpenWithTheSettingsText) {
    struct Case {
        const char* text;
        speed_t speed;
        bool twoStopBits;
    };
    for (const Case& c :
         {Case{"2400,O,7,1", B2400, false}, Case{"115200,N,8,2", B115200, true}, Case{"256000,E,8,1", 0, false}}) {
        SCOPED_TRACE(c.text);
        host.current.settingsText = c.text;
        host.current.broadcast = true;
        host.reports.clear();
        test::LineCollector far(com1);
        tester.start();
        ASSERT_TRUE(runUntil([&] { return !host.reports.empty() || !host.messages.empty(); }, 2'000));
        tester.stop();
        ASSERT_TRUE(host.messages.empty()) << host.messages[0].text;
        // The line keeps its settings after the port closes.
        termios t{};
        ASSERT_EQ(::tcgetattr(com1.slave(), &t), 0);
        if (c.speed != 0) {
            EXPECT_EQ(::cfgetospeed(&t), c.speed);
        }
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_TRUE(test::sameBytes(far.bytes(), test::broadcastBytes("")));
        tester.setPassNumber(PassNumber());
    }
}

TEST_F(SerialPassTest, FastLinesGetTheSameBytesInWritesOfAtMostFiftyMillisecondsOfLine) {
    // One write holds whole messages that take at most 50 ms on the line:
    // one address a write at 9600 baud, several at the faster speeds.
    struct Bound {
        long baud;
        int bitsPerByte;
        std::size_t bytes;
    };
    for (const Bound& b : {Bound{9600, 10, 48}, Bound{115200, 10, 576}, Bound{256000, 12, 1066}, Bound{110, 11, 1}})
        EXPECT_EQ(SerialPass::batchBytes(b.baud, b.bitsPerByte), b.bytes) << b.baud;

    for (const char* settings : {"115200,N,8,1", "256000,E,7,2"}) {
        SCOPED_TRACE(settings);
        host.current.settingsText = settings;
        host.reports.clear();
        test::LineCollector far(com1);
        tester.start();
        ASSERT_TRUE(runUntil([&] { return host.reports.size() == 2; }, 20'000));
        tester.stop();
        EXPECT_TRUE(test::sameBytes(far.bytes(), test::allAddressBytes("") + test::allAddressBytes("1")));
        EXPECT_EQ(host.reports[1].bytes, test::allAddressBytes("1").size());
        EXPECT_TRUE(host.messages.empty());
        tester.setPassNumber(PassNumber());
    }
}

TEST_F(SerialPassTest, NoComBoxCheckedLeavesTheTesterStopped) {
    host.current.ports.clear();
    tester.start();
    runFor(10'000);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "You must have at least one Com Port selected to start sending.");
    EXPECT_EQ(host.messages[0].title, "Network Tester");
    EXPECT_FALSE(tester.running());
    EXPECT_EQ(host.caption, "Start");
    EXPECT_TRUE(host.statuses.empty());
}

TEST_F(SerialPassTest, PortFailuresStopTheTesterNamingPortDeviceAndCause) {
    test::LineCollector far(com1);
    // COM3's line is held by another opener.
    ports::serial::SerialPortPtr holder(ports::serial::openPort(2, 9600, 'N', 8, 1));
    ASSERT_EQ(holder->status(), 0);
    struct Case {
        std::vector<int> ports;
        std::string message;
    };
    const Case cases[] = {
        {{0, 2}, "COM3 (" + com3.slavePath() + "): in use by another program"},
        {{0, 1}, "COM2 (" + map.missing(1) + "): port hardware not present"},
    };
    for (const Case& c : cases) {
        host.current.ports = c.ports;
        host.messages.clear();
        tester.start();
        runFor(20'000);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, c.message);
        EXPECT_EQ(host.messages[0].title, "Network Tester");
        EXPECT_EQ(host.messages[0].icon, Message::Icon::Information);
        EXPECT_FALSE(tester.running());
        EXPECT_FALSE(tester.passTimerEnabled());
        EXPECT_EQ(host.caption, "Start");
        EXPECT_FALSE(tester.serialPortOpen());
    }
    // COM1 went out in full before each failure, and the pass number stayed.
    EXPECT_TRUE(test::sameBytes(far.bytes(), test::allAddressBytes("") + test::allAddressBytes("")));
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(SerialPassTest, AnErrorReplacesTheStatusLineOfThePassWithWhatStoppedIt) {
    // A pass that fails on its port would leave "Sending" standing; one
    // complete pass, and then no port checked, an older "Complete".
    test::LineCollector far(com1);
    host.current.broadcast = true;
    host.current.ports = {1};
    tester.start();
    runFor(1'000);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.statuses.back().second,
              "Broadcast #  Stopped: COM2 (" + map.missing(1) + "): port hardware not present");

    host.current.ports = {0};
    tester.start();
    ASSERT_TRUE(runUntil([&] { return host.reports.size() == 1; }, 2'000));
    tester.stop();
    host.current.ports.clear();
    tester.start();
    runFor(1'000);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.statuses.back().second,
              "Broadcast # 1 Stopped: You must have at least one Com Port selected to start sending.");
    EXPECT_FALSE(tester.running());
}

TEST_F(SerialPassTest, StopInTheMiddleOfAPassClosesThePortBeforeTheLastAddress) {
    // Fill the line until it takes no more, then make a little room: the
    // pass gets some addresses out and then waits for the far end.
    const std::size_t filled = fillLine(com1);
    std::string drained;
    char buf[512];
    while (drained.size() < 3000) {
        const ssize_t n = ::read(com1.master(), buf, sizeof buf);
        if (n > 0) drained.append(buf, static_cast<std::size_t>(n));
    }

    tester.start();
    const auto stopAt = loop.startTimer(1000, [this] { tester.stop(); });
    runFor(1500);
    loop.stopTimer(stopAt);
    EXPECT_FALSE(tester.running());
    EXPECT_FALSE(tester.passActive());
    EXPECT_FALSE(tester.serialPortOpen());
    EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
    EXPECT_LT(clock.ticks(), 1000 + SerialPass::kStallMs);

    test::LineCollector far(com1);
    runFor(20'000);  // no further pass
    std::string line = drained + far.bytes(300);
    ASSERT_GE(line.size(), filled);
    line.erase(0, filled);
    EXPECT_EQ(line.rfind(test::addressBytes(1, ""), 0), 0u);
    EXPECT_EQ(line.find("Sign Addr:FF"), std::string::npos);
    EXPECT_LT(line.size(), test::allAddressBytes("").size());
    EXPECT_TRUE(host.reports.empty());
    // The port is free again.
    ports::serial::SerialPortPtr again(ports::serial::openPort(0, 9600, 'N', 8, 1));
    EXPECT_EQ(again->status(), 0);
}

TEST_F(SerialPassTest, APassThatComesDueDuringASlowPassWaitsForIt) {
    // A far end that takes 1000 bytes a second: a pass to every address
    // takes some 15 s, so the 5-second timer comes due twice in each.
    fillLine(com1);
    const auto reader = loop.startTimer(1000, [this] {
        char buf[1000];
        [[maybe_unused]] const ssize_t taken = ::read(com1.master(), buf, sizeof buf);
    });
    tester.start();
    ASSERT_TRUE(runUntil([&] { return host.reports.size() == 3; }, 120'000));
    tester.stop();
    loop.stopTimer(reader);
    ASSERT_EQ(host.statuses.size(), 6u);
    for (std::size_t i = 0; i < host.statuses.size(); ++i) {
        const bool sending = host.statuses[i].second.rfind("Sending", 0) == 0;
        EXPECT_EQ(sending, i % 2 == 0) << "passes overlap at status " << i << ": " << host.statuses[i].second;
    }
    EXPECT_GT(host.statuses[3].first - host.statuses[2].first, Tester::kPassIntervalMs);
    // The third pass came due while the second ran, and starts as it ends.
    EXPECT_EQ(host.statuses[4].first, host.statuses[3].first);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SerialPassTest, AFarEndThatNeverReadsFailsThePassAfterTheStallTime) {
    fillLine(com1);
    tester.start();
    runFor(SerialPass::kStallMs + 5'000);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "COM1 (" + com1.slavePath() + "): transmit queue full: nothing could be written for 30 seconds");
    EXPECT_FALSE(tester.running());
    EXPECT_FALSE(tester.serialPortOpen());
}

}  // namespace
}  // namespace vexil::probe
