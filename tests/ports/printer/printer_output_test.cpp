// The output dispatcher and printer-port pass-through: to device files, and
// as raw jobs on a private cupsd whose queues send to a socket listener of
// the test, so the bytes that reach the "printer" can be compared.
#include "ports/printer/printer_output.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ports/printer/netuse_connections.h"
#include "ports/printer/printer_serial.h"
#include "ports/serial/serial_library.h"
#include "tests/support/files.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/private_cupsd.h"
#include "tests/support/scoped_env.h"

namespace vexil::ports {
namespace {

namespace fs = std::filesystem;
using test_support::LoopbackPeer;
using test_support::PrivateCupsd;
using namespace std::chrono_literals;
using test_support::fileText;
using test_support::writeFile;

// cupsd is a process of its own and delivers a job after the send has returned, so the listener
// needs a generous limit.
constexpr auto kJobWait = 60s;

/// Every byte value, NUL and control bytes included, and then some.
std::vector<std::uint8_t> allByteValues(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // 7 is odd, so each run of 256 indexes holds every byte value once, and i / 256 shifts the
    // next run by one: index 0 gives 0, index 256 gives 1793, which is 1 as a byte. A run lost or
    // swapped therefore shows; the pattern repeats only after 65,536 bytes.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return bytes;
}

// Copies by range, so NUL bytes stay in the string and count in comparisons.
std::string asString(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Collects texts and blocks in one buffer and returns a result the test chooses, so a value passed
// on from the line can be told from one the dispatcher makes itself.
class RecordingSerial : public SerialOutput {
public:
    int writeString(const char* text) override {
        got += text;
        return result;
    }
    int write(const std::uint8_t* bytes, std::size_t length) override {
        // Appends by length, so NUL bytes are kept; writeString above stops at the first one.
        got.append(reinterpret_cast<const char*>(bytes), length);
        return result;
    }
    std::string got;
    int result = 0;
};

// ---------------------------------------------------------------------------
// Devices and the dispatcher's return values: no print server needed.

class PrinterDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = dir_ / "lp1";
        writeFile(device_, "");
        // A pty as the kernel makes it, not made raw first: what reaches the
        // far end goes through the library's own line settings alone.
        char name[256] = {};
        ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        ::fcntl(master_, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
        // Gives each port a different fate: LPT2 is an existing empty file, LPT3 a path with
        // nothing at it, COM2 the slave side of the pseudo-terminal. LPT1 has no entry.
        writeFile(dir_ / "ports.ini", "[Ports]\r\nLPT2=" + device_.string() +
                                          "\r\nLPT3=" + (dir_ / "missing").string() + "\r\nCOM2=" + name + "\r\n");
        env_.set("VEXIL_PORTS", (dir_ / "ports.ini").string());
        settings_.netuseFile = dir_ / "netuse.ini";
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp fails, and then the descriptors may still
        // be -1.
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }

    /// What arrived at the far end of the pseudo-terminal: `count` bytes,
    /// or what came within a generous real limit.
    std::string readFarEnd(std::size_t count) {
        std::string got;
        while (got.size() < count) {
            pollfd p{master_, POLLIN, 0};
            // A terminal may hand over the bytes in pieces, so the loop collects until it has
            // enough. The ten seconds start again with each piece; on a timeout the short string
            // makes the caller's comparison fail instead of hanging the test.
            if (::poll(&p, 1, 10'000) <= 0) break;
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }

    test_support::TempDir tmp_{"netout-lpt"};
    fs::path dir_ = tmp_.path();
    test_support::ScopedEnv env_;  // VEXIL_PORTS is back before the folder goes
    fs::path device_;
    int master_ = -1;
    int slave_ = -1;
    PrinterSettings settings_;
};

TEST_F(PrinterDispatchTest, ReturnValuesOfSendTextAndSendBlock) {
    PrinterOutput out(settings_);
    // The NUL in the middle would cut the block down to "A" if it were handled as a string
    // anywhere on the way.
    const std::uint8_t abc[] = {'A', 0, 'C'};

    RecordingSerial serial;
    // A value the dispatcher has no other reason to return, so seeing it proves that it came from
    // the serial object.
    serial.result = -9;
    EXPECT_EQ(out.sendText(0, &serial, "AB"), -9) << "port 0 returns write-string's result";
    EXPECT_EQ(serial.got, "AB");
    EXPECT_EQ(out.sendText(0, nullptr, "AB"), 0);
    EXPECT_EQ(out.sendText(6, nullptr, ""), 0) << "an empty text goes nowhere";
    EXPECT_EQ(out.sendText(6, nullptr, nullptr), 0);
    EXPECT_EQ(out.sendText(9, nullptr, "AB"), 0) << "not a printer port";
    EXPECT_EQ(fileText(device_), "");

    serial.got.clear();
    // The serial object still answers -9 here, yet the block call does not pass that on.
    EXPECT_EQ(out.sendBlock(0, &serial, abc, 3), 0) << "port 0 returns the port number, not the write's result";
    EXPECT_EQ(serial.got, std::string("A\0C", 3));
    // The two calls differ on a port that is no printer: a text gives 0, a block gives the port
    // number back.
    EXPECT_EQ(out.sendBlock(9, nullptr, abc, 3), 9);
    EXPECT_EQ(out.sendBlock(6, nullptr, abc, 0), 6) << "length 0 returns the port number";
    EXPECT_EQ(fileText(device_), "");

    EXPECT_EQ(out.sendBlock(6, nullptr, abc, 3), 1);
    EXPECT_EQ(out.sendText(6, nullptr, "xy"), 1);
    // Three bytes and then two make five: the second send adds to the device file, so opening it
    // must not truncate. The explicit length keeps the NUL in the expected string.
    EXPECT_EQ(fileText(device_), std::string("A\0Cxy", 5)) << "LPT2 is the mapped device file";
}

TEST_F(PrinterDispatchTest, SerialPortGetsTheTextAndTheBlockOnARealLine) {
    namespace serial = ::vexil::ports::serial;
    // Serial ports count from zero in this call, so 1 is COM2.
    serial::SerialPortPtr port(serial::openPort(1, 9600, 'N', 8, 2));
    ASSERT_EQ(port->status(), 0) << "COM2 is the pseudo-terminal";
    SerialPortOutput line(*port);
    PrinterOutput out(settings_);

    EXPECT_EQ(out.sendText(0, &line,
                           "\x01"
                           "Z00\x02"),
              0)
        << "write-string's result";
    EXPECT_EQ(readFarEnd(5), "\x01"
                             "Z00\x02")
        << "no terminator after the text";
    // The block opens with NUL bytes, so a write that went by string length would send nothing,
    // and it ends in 0xFF, which needs all eight data bits.
    const std::uint8_t block[] = {0, 0, 0x01, 'A', 0x04, 0xFF};
    EXPECT_EQ(out.sendBlock(0, &line, block, sizeof block), 0);
    EXPECT_EQ(readFarEnd(sizeof block), std::string(reinterpret_cast<const char*>(block), sizeof block));
    EXPECT_EQ(fileText(device_), "") << "port 0 touches no printer";
}

TEST_F(PrinterDispatchTest, PortWithoutRedirectionWritesStraightToItsDevice) {
    PrinterOutput out(settings_);
    // A length cut to 16 bits would send 70,000 - 65,536 = 4,464 bytes.
    const auto block = allByteValues(70'000);  // past 16 bits of length: no cut
    EXPECT_EQ(out.sendBlock(6, nullptr, block.data(), block.size()), 1);
    EXPECT_EQ(fileText(device_), asString(block));
    EXPECT_FALSE(fs::exists(settings_.netuseFile)) << "no redirection is looked for beyond reading";
}

TEST_F(PrinterDispatchTest, FailuresReturnZeroWithTheirReason) {
    PrinterOutput out(settings_);
    const std::uint8_t b[] = {1, 2, 3};
    // Port 7 is LPT3, whose mapped path does not exist; the send has to report that and not create
    // a file there.
    EXPECT_EQ(out.sendBlock(7, nullptr, b, 3), 0);
    EXPECT_EQ(out.lastStatus().failure, OutputFailure::DeviceMissing);
    // passThrough takes the port by name, and an unknown name is a failure with a reason, whereas
    // sendBlock hands an unknown port number back.
    EXPECT_EQ(out.passThrough(b, 3, "LPT4"), 0);
    EXPECT_EQ(out.lastStatus().failure, OutputFailure::BadPort);

    // A redirection edited by hand into something that is not a queue name.
    writeFile(settings_.netuseFile, "[Connections]\r\nLPT2=printhost/signs\r\n");
    // LPT2 also has a working device in ports.ini, so this shows that the redirection is looked at
    // first and that its failure ends the send.
    EXPECT_EQ(out.sendBlock(6, nullptr, b, 3), 0);
    EXPECT_EQ(out.lastStatus().failure, OutputFailure::BadRedirection);
    EXPECT_EQ(fileText(device_), "") << "a redirected port does not fall back to its device";
}

TEST_F(PrinterDispatchTest, PipeWhoseReaderGoesAwayIsAFailedWriteNotASignal) {
    const fs::path fifo = dir_ / "lp-fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Replaces the map from SetUp before the PrinterOutput is made.
    writeFile(dir_ / "ports.ini", "[Ports]\r\nLPT1=" + fifo.string() + "\r\n");
    // The read end is opened first, and non-blocking so that this open does not wait for a writer.
    // The send below then finds a reader and gets past its own open.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // The reader takes the first bytes and goes, while the writer is still
    // blocked on the full pipe.
    std::thread quitter([reader] {
        // Waiting for the first bytes makes sure the reader leaves in the middle of the write.
        // Closing earlier could make the open fail instead, which is a different case.
        pollfd p{reader, POLLIN, 0};
        if (::poll(&p, 1, 30'000) > 0) {
            char buf[16];
            [[maybe_unused]] const ssize_t taken = ::read(reader, buf, sizeof buf);
        }
        ::close(reader);
    });
    PrinterOutput out(settings_);
    // 4 << 20 is 4,194,304 bytes, against 65,536 in a default Linux pipe.
    const auto block = allByteValues(4 << 20);  // far more than a pipe holds
    EXPECT_EQ(out.sendBlock(5, nullptr, block.data(), block.size()), 0);
    // Joined before the first ASSERT that follows, because such an assertion returns from the test
    // and destroying a joinable thread ends the process.
    quitter.join();
    EXPECT_EQ(out.lastStatus().failure, OutputFailure::DeviceWrite);
    EXPECT_EQ(out.lastStatus().systemCode, EPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    // sigpending lists signals raised while they were blocked. A send that only blocks SIGPIPE
    // would leave it here, to strike when the signal is unblocked.
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "no SIGPIPE is left behind";
}

// ---------------------------------------------------------------------------
// Raw jobs on a private print server.

class PrinterQueueTest : public ::testing::Test {
protected:
    // One server is shared by all tests of the suite. Both a missing package and a failed start
    // leave cupsd_ null; only the second leaves a reason in startError_, and SetUp tells them
    // apart.
    static void SetUpTestSuite() {
        if (!PrivateCupsd::installed()) return;
        cupsd_ = new PrivateCupsd;
        if (!cupsd_->start(&startError_)) {
            delete cupsd_;
            cupsd_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        // Also runs when no server was started; deleting a null pointer does nothing.
        delete cupsd_;  // stops it by its pid
        cupsd_ = nullptr;
    }

    void SetUp() override {
        // Checked before the pointer, so a missing package skips the test while a server that
        // would not start fails it.
        if (!PrivateCupsd::installed())
            GTEST_SKIP() << test_support::kCupsdPath << " is not installed (package cups-daemon)";
        ASSERT_NE(cupsd_, nullptr) << startError_;
        settings_.netuseFile = dir_ / "netuse.ini";
        settings_.queueServerPort = cupsd_->port();
        settings_.cupsServer = cupsd_->socketPath();
        env_.set("VEXIL_PORTS", (dir_ / "ports.ini").string());
    }

    /// A raw queue that sends to a new listener of the test.
    std::unique_ptr<LoopbackPeer> addQueue(const std::string& name) {
        // The listener comes first because its port goes into the queue's device address. The
        // caller has to keep it alive until the jobs have arrived, since it is the printer.
        auto sink = std::make_unique<LoopbackPeer>(LoopbackPeer::Mode::Collect);
        std::string error;
        EXPECT_TRUE(cupsd_->addRawQueue(name, "socket://127.0.0.1:" + std::to_string(sink->port()), &error)) << error;
        return sink;
    }

    static PrivateCupsd* cupsd_;
    static std::string startError_;
    test_support::TempDir tmp_{"netout-queue"};
    fs::path dir_ = tmp_.path();
    test_support::ScopedEnv env_;  // VEXIL_PORTS is back before the folder goes
    PrinterSettings settings_;
};

PrivateCupsd* PrinterQueueTest::cupsd_ = nullptr;
std::string PrinterQueueTest::startError_;

TEST_F(PrinterQueueTest, RedirectedPortSendsTheBlockWholeAsOneJob) {
    auto sink = addQueue("signs");
    NetUse netUse(settings_.netuseFile);
    // This test writes no ports.ini, so the redirection alone decides where port 5 sends.
    ASSERT_EQ(netUse.addConnection(R"(\\127.0.0.1\signs)", "", "LPT1"), kNetOk);

    PrinterOutput out(settings_);
    const auto block = allByteValues(4096);
    ASSERT_EQ(out.sendBlock(5, nullptr, block.data(), block.size()), 1) << out.lastStatus().detail;
    const auto jobs = sink->waitEnded(1, kJobWait);
    ASSERT_EQ(jobs.size(), 1u) << "no job reached the printer";
    // EXPECT_TRUE on the comparison keeps a failure from printing both 4096-byte blocks.
    EXPECT_TRUE(jobs[0] == asString(block)) << "got " << jobs[0].size() << " bytes, not the block's 4096";
    // A single connection shows that the block was not split over several jobs.
    EXPECT_EQ(sink->accepted(), 1u);
    // The title is looked up on the server by job id, so this also checks that the send recorded
    // the right id.
    EXPECT_EQ(cupsd_->jobName(out.lastStatus().jobId), "Dunmora Transmission");
}

TEST_F(PrinterQueueTest, PortMappedToAQueueSendsEachTextAsItsOwnJob) {
    auto sink = addQueue("mapped");
    // The cups: prefix makes the value a queue name instead of a device path.
    writeFile(dir_ / "ports.ini", "[Ports]\r\nLPT2=cups:mapped\r\n");
    PrinterOutput out(settings_);
    ASSERT_EQ(out.sendText(6, nullptr,
                           "\x01Z00\x02"
                           "AHello\x04"),
              1)
        << out.lastStatus().detail;
    ASSERT_EQ(out.sendText(6, nullptr, "second"), 1) << out.lastStatus().detail;
    const auto jobs = sink->waitEnded(2, kJobWait);
    ASSERT_EQ(jobs.size(), 2u);
    // The literal is split after \x02 because A is a hex digit: written together, \x02A would be
    // read as one escape.
    EXPECT_EQ(jobs[0], "\x01Z00\x02"
                       "AHello\x04");
    EXPECT_EQ(jobs[1], "second");
}

TEST_F(PrinterQueueTest, UnknownQueueIsToldFromAServerThatIsDown) {
    NetUse netUse(settings_.netuseFile);
    ASSERT_EQ(netUse.addConnection(R"(\\127.0.0.1\nosuchqueue)", "", "LPT3"), kNetOk);
    PrinterOutput out(settings_);
    const std::uint8_t b[] = {'x'};
    EXPECT_EQ(out.sendBlock(7, nullptr, b, 1), 0);
    // The server answers here and only the queue is unknown, which has to be reported differently
    // from the stopped server below.
    EXPECT_EQ(out.lastStatus().failure, OutputFailure::NoSuchQueue) << out.lastStatus().detail;

    // A second server of its own, stopped before the block goes out.
    PrivateCupsd stopped;
    std::string error;
    ASSERT_TRUE(stopped.start(&error)) << error;
    auto sink = std::make_unique<LoopbackPeer>(LoopbackPeer::Mode::Collect);
    // The queue really exists on the second server, so once that is stopped, the server being down
    // is the only cause left.
    ASSERT_TRUE(stopped.addRawQueue("gone", "socket://127.0.0.1:" + std::to_string(sink->port()), &error)) << error;
    stopped.stop();
    // A copy with another port; the fixture's own settings keep pointing at the running server.
    PrinterSettings down = settings_;
    down.queueServerPort = stopped.port();
    // The old redirection has to go first, since adding to an assigned port is refused.
    ASSERT_EQ(netUse.cancelConnection("LPT3", true), kNetOk);
    ASSERT_EQ(netUse.addConnection(R"(\\127.0.0.1\gone)", "", "LPT3"), kNetOk);
    PrinterOutput toStopped(down);
    EXPECT_EQ(toStopped.sendBlock(7, nullptr, b, 1), 0);
    EXPECT_EQ(toStopped.lastStatus().failure, OutputFailure::ServerDown) << toStopped.lastStatus().detail;
    // The cause is libcups' own, not the errno its clean-up leaves behind.
    const std::string& detail = toStopped.lastStatus().detail;
    const std::string lead = "print server 127.0.0.1:" + std::to_string(stopped.port()) + " not reachable: ";
    // rfind from position 0 finds the lead only at the very start, so this is a prefix test. The
    // size check after it demands that some cause follows the lead.
    EXPECT_EQ(detail.rfind(lead, 0), 0u) << detail;
    EXPECT_GT(detail.size(), lead.size()) << detail;
    EXPECT_EQ(detail.find("Bad file descriptor"), std::string::npos) << detail;
    EXPECT_EQ(sink->accepted(), 0u);
}

}  // namespace
}  // namespace vexil::ports
