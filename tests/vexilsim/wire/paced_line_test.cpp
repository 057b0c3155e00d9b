// The sign as slow as its line (--line-rate): the paced line alone on
// virtual time (no slice before the line has carried it, no drift over a
// long stream, no burst after a stall, a handler that ends the line), then
// the TCP/IP listener and a pseudo-terminal at a line rate, on virtual time
// over real loopback sockets and terminals, and once on real time.
#include "vexilsim/core/paced_line.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/poll_loop.h"
#include "platform/virtual_loop.h"
#include "signproto/status.h"
#include "tests/support/files.h"
#include "tests/support/loopback_socket.h"
#include "vexilsim/core/wire_listener.h"
#include "vexilsim/core/wire_serial.h"

namespace vexil::sim {
namespace {

using namespace std::chrono_literals;

/// Milliseconds a line of `baud` takes for `bytes` (10 bits a byte).
double lineMs(std::size_t bytes, std::uint32_t baud) { return static_cast<double>(bytes) * 10.0 * 1000.0 / baud; }

// One call of the line's output handler: the virtual time at which it came and how many bytes it
// carried.
struct Delivery {
    TickMs at;
    std::size_t bytes;
};

// A rate and a stream length to push through the line in one go.
struct StreamCase {
    std::uint32_t baud;
    std::size_t bytes;
};

TEST(PacedLineTest, SlicesComeOutWhenTheLineHasCarriedThemAndTheRateHoldsOverTheStream) {
    // The cases span long and short streams: 100,000 bytes at 115200 baud take about 8.7 s, 50
    // bytes at 300 baud about 1.7 s, and the last two are streams of one byte and of seven.
    for (const StreamCase c : {StreamCase{9600, 2048}, StreamCase{300, 50}, StreamCase{115200, 100'000},
                               StreamCase{1200, 1}, StreamCase{19200, 7}}) {
        SCOPED_TRACE(std::to_string(c.baud) + " baud, " + std::to_string(c.bytes) + " bytes");
        vexil::VirtualClock clock;
        vexil::VirtualLoop loop(clock);
        std::vector<Delivery> got;
        std::string out;
        // The handler writes to `got`, `out` and `clock` by reference, so these are declared
        // before the line and outlive it.
        PacedLine line(loop, c.baud, [&](std::string_view b) {
            got.push_back({clock.ticks(), b.size()});
            out.append(b);
        });
        std::string bytes(c.bytes, '\0');
        // The pattern repeats only every 251 bytes, a prime, so slices that were lost, doubled or
        // swapped show up in the comparison below.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
        const TickMs start = clock.ticks();
        line.push(bytes);
        // The limit of 1000 s of virtual time lies far above the longest case. The loop after it
        // turns on until the line itself reports that nothing is left.
        loop.waitUntil(start + 1'000'000, {});  // nothing else runs: until the last timer
        while (!line.idle()) loop.waitFor(1000);
        ASSERT_EQ(out, bytes) << "every byte, in order";
        std::size_t sum = 0;
        for (const Delivery& d : got) {
            sum += d.bytes;
            EXPECT_LE(d.bytes, line.sliceBytes());
            // The bound is on the running sum, not on single slices, so an early slice cannot hide
            // behind a late one. With one byte at 1200 baud the line needs 8.33 ms, so on a clock
            // of whole milliseconds 9 ms is the earliest tick allowed. The 1e-9 only absorbs
            // floating-point rounding.
            EXPECT_GE(static_cast<double>(d.at - start), lineMs(sum, c.baud) - 1e-9)
                << "no byte before the line has carried it (byte " << sum << ")";
        }
        // One millisecond of slack for the whole stream rules out rounding each slice up by
        // itself. At 9600 baud a slice of 15 bytes takes 15.625 ms; waiting 16 ms for each of
        // about 137 slices would end 2048 bytes some 51 ms late.
        EXPECT_LE(static_cast<double>(got.back().at - start), lineMs(c.bytes, c.baud) + 1.0)
            << "the stream keeps the line's rate: no drift from the millisecond timers";
    }
}

TEST(PacedLineTest, ALineThatFellBehindDoesNotBurstToCatchUp) {
    vexil::VirtualClock clock;
    vexil::VirtualLoop loop(clock);
    std::vector<Delivery> got;
    bool stalled = false;
    PacedLine line(loop, 9600, [&](std::string_view b) {
        // The time is noted before the clock is moved on, so got[2].at is the moment the stall
        // began, not the moment it ended.
        got.push_back({clock.ticks(), b.size()});
        if (got.size() == 3 && !stalled) {
            stalled = true;
            clock.advance(500);  // the machine was busy for half a second
        }
    });
    // 600 bytes are 625 ms of line time, so most of the stream is still waiting when the stall
    // comes. Half a second at 9600 baud is worth 480 bytes, which a line that made up for lost
    // time would hand over at once.
    line.push(std::string(600, 'x'));
    while (!line.idle()) loop.waitFor(1000);
    ASSERT_GT(got.size(), 5u);
    for (std::size_t i = 3; i < got.size(); ++i) {
        // The slice after the stall is measured from the end of the stall, the later ones from the
        // slice before them.
        const TickMs after = got[i].at - (i == 3 ? got[2].at + 500 : got[i - 1].at);
        // The added millisecond allows for whole ticks: a slice of 15.625 ms may show as a gap of
        // 15 ms or of 16 ms.
        EXPECT_GE(static_cast<double>(after) + 1.0, lineMs(got[i].bytes, 9600))
            << "slice " << i << " took its whole line time after the stall";
    }
}

// The handler destroys the line that is calling it, as an owner does when a delivery ends its
// connection. After the handler returns, the line must touch nothing of its own, and no timer of
// it may fire later.
TEST(PacedLineTest, AHandlerMayEndTheLineAndWhatFollowsIsNotSent) {
    vexil::VirtualClock clock;
    vexil::VirtualLoop loop(clock);
    std::size_t deliveries = 0;
    std::unique_ptr<PacedLine> line;
    // The handler needs the pointer that owns the line, so `line` is declared empty first and
    // filled here. The delivery is counted before the reset because the reset ends the line.
    line = std::make_unique<PacedLine>(loop, 2400, [&](std::string_view) {
        ++deliveries;
        line.reset();
    });
    line->push(std::string(200, 'x'));
    // The 200 bytes take about 833 ms at 2400 baud, so in 2 s a surviving timer would have
    // delivered the rest and raised the count.
    loop.waitFor(2000);
    EXPECT_EQ(deliveries, 1u);
    EXPECT_FALSE(line);
}

// The literal is split after \x02 because a hex escape takes in every hex digit that follows:
// unsplit, the F would become part of the escape. The request is 8 bytes long.
const std::string kRead = std::string("\x01Z00\x02"
                                      "F*\x04");

/// A 2 KB text packet and a status read behind it.
std::string twoKilobyteJob() { return "\x01Z00\x02" + std::string("AA") + std::string(2030, 'x') + "\x04" + kRead; }

// The loop is not a member here, because each test picks virtual or real time. A test declares its
// loop before the listener or line that uses it, so that one is destroyed first, and the sign in
// the fixture outlives both.
class PacedWireTest : public ::testing::Test {
protected:
    PacedWireTest() : core_(display(), vexil::ProfileFile(dir_ / "vexilsim.ini")) {
        core_.applySizing(display(), 0, ScreenRoom{1 << 20, 1 << 20}, /*threaded=*/false);
    }
    static DisplayConfig display() {
        DisplayConfig d = defaultDisplayConfig();
        d.columns = 40;
        d.rows = 8;
        return d;
    }
    // Port 0 lets the system choose a free port, which the tests read back from the listener. A
    // line rate of 0 means no pacing. The check is an EXPECT because ASSERT macros need a function
    // that returns void.
    std::unique_ptr<WireListener> listen(vexil::EventLoop& loop, std::uint32_t lineRate) {
        WireListener::Limits limits;
        limits.lineRate = lineRate;
        std::string error;
        auto l = WireListener::open(loop, sign_, ListenAddress{"127.0.0.1", 0}, limits, &error);
        EXPECT_TRUE(l) << error;
        return l;
    }
    /// Turns `loop` while reading `fd` (non-blocking) until an answer ends
    /// with EOT; each byte's arrival on the loop's clock. `between` runs
    /// after every turn.
    static std::vector<std::pair<TickMs, char>> answer(vexil::EventLoop& loop, int fd, TickMs limitMs,
                                                       const std::function<void()>& between = {}) {
        std::vector<std::pair<TickMs, char>> got;
        const TickMs end = loop.clock().ticks() + limitMs;
        // The loop ends at the first EOT or at the limit. On a timeout the partial answer is
        // returned, and judging it is left to the caller.
        while (loop.clock().ticks() < end && (got.empty() || got.back().second != '\x04')) {
            vexil::WaitFd w{fd, POLLIN, 0};
            // A turn lasts at most 5 ms even when the socket stays quiet, so `between` gets to
            // sample the simulator often enough to catch a passing peak.
            loop.waitUntil(std::min(end, loop.clock().ticks() + 5), std::span(&w, 1));
            char b[64];
            ssize_t n;
            // Reading goes on until nothing is waiting, so bytes that arrived in one turn share
            // that turn's time.
            while ((n = ::recv(fd, b, sizeof b, MSG_DONTWAIT)) > 0)
                for (ssize_t i = 0; i < n; ++i) got.emplace_back(loop.clock().ticks(), b[i]);
            if (between) between();
        }
        return got;
    }
    static std::string text(const std::vector<std::pair<TickMs, char>>& got) {
        std::string s;
        for (const auto& [at, ch] : got) s += ch;
        return s;
    }

    // The order matters: the core takes a path inside dir_, and sign_ keeps to core_ and clock_,
    // so those are built first and destroyed last.
    vexil::test_support::TempDir dir_{"vexilsim-paced"};
    SignClock clock_;
    SimulatorCore core_;
    WireSign sign_{core_, clock_};
};

TEST_F(PacedWireTest, OverTcpTwoKilobytesAt9600TakeTheirLineTimeBeforeTheAnswer) {
    vexil::VirtualClock clock;
    vexil::VirtualLoop loop(clock);
    auto listener = listen(loop, 9600);
    const int fd = test_support::connectLoopback(listener->port());
    ASSERT_GE(fd, 0);
    const std::string job = twoKilobyteJob();
    const TickMs start = clock.ticks();
    ASSERT_TRUE(test_support::sendAll(fd, job));
    // Left empty until a turn at or past one second has been seen. An empty optional is not equal
    // to 0, so the check below also fails if the whole answer came within the first second.
    std::optional<std::uint64_t> takenAtOneSecond;
    std::size_t mostAhead = 0;  // bytes the simulator held beyond what the line had carried
    const auto got = answer(loop, fd, 10'000, [&] {
        // At 10 bits a byte, 9600 baud carries 0.96 bytes a millisecond, for example 96 bytes
        // after 100 ms.
        const double carried = static_cast<double>(clock.ticks() - start) * 9600 / 10 / 1000;
        if (const double held = static_cast<double>(listener->bufferedBytes()); held > carried)
            mostAhead = std::max(mostAhead, static_cast<std::size_t>(held - carried));
        // By then the line has carried about 960 bytes of a text packet of 2038, so no packet can
        // be complete.
        if (!takenAtOneSecond && clock.ticks() - start >= 1000) takenAtOneSecond = sign_.packetsTaken();
    });
    ::close(fd);
    const std::string reply = text(got);
    ASSERT_EQ(signproto::statusByte(reply), 0x40) << reply;
    EXPECT_EQ(takenAtOneSecond, 0u) << "a second in, the line has carried half the text";
    EXPECT_LE(mostAhead, 40u) << "beyond a slice (15 bytes), what the line has not carried waits in the socket";
    // Request and answer are added up because the answer cannot start before the read at the end
    // of the job has come through: 2046 bytes and an answer of 12 take about 2144 ms.
    const double want = lineMs(job.size() + reply.size(), 9600);
    const double took = static_cast<double>(got.back().first - start);
    EXPECT_GE(took, want - 1.0);
    // The upper bound leaves two slices for the whole exchange, so delays that grew with the
    // number of slices would break it.
    EXPECT_LE(took, want + 2.0 * PacedLine::kSliceMs);
}

TEST_F(PacedWireTest, AnswersLeaveAtTheLinesPaceToo) {
    vexil::VirtualClock clock;
    vexil::VirtualLoop loop(clock);
    auto listener = listen(loop, 300);  // 30 bytes a second: one byte a slice
    const int fd = test_support::connectLoopback(listener->port());
    ASSERT_GE(fd, 0);
    const TickMs start = clock.ticks();
    ASSERT_TRUE(test_support::sendAll(fd, kRead));
    const auto got = answer(loop, fd, 10'000);
    ::close(fd);
    ASSERT_EQ(signproto::statusByte(text(got)), 0x40);
    // One byte takes 33.3 ms at 300 baud, so the 8 bytes of the request take 267 ms, and the first
    // byte of the answer may not come before about 300 ms.
    const double requestMs = lineMs(kRead.size(), 300);
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_GE(static_cast<double>(got[i].first - start), requestMs + lineMs(i + 1, 300) - 1.0)
            << "answer byte " << i << " came before the line carried it";
    // The slack of 40 ms is a little more than the time of one byte.
    EXPECT_LE(static_cast<double>(got.back().first - start), requestMs + lineMs(got.size(), 300) + 40.0);
}

TEST_F(PacedWireTest, APseudoTerminalAt9600TakesItsLineTime) {
    vexil::VirtualClock clock;
    vexil::VirtualLoop loop(clock);
    const auto link = dir_ / "com5";
    std::string error;
    auto line = WireSerialLine::openPty(loop, sign_, link, &error);
    ASSERT_TRUE(line) << error;
    // Set before the client opens the link, so its first byte is already paced.
    line->setLineRate(9600);
    // O_NONBLOCK lets the read loop below stop when nothing is waiting, and O_NOCTTY keeps the
    // terminal from becoming the controlling one of the test.
    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string job = std::string(20, '\0') + twoKilobyteJob();
    const TickMs start = clock.ticks();
    // The whole job goes to the terminal in one write before the loop turns, so any delay seen
    // afterwards comes from the pacing and not from the client.
    ASSERT_EQ(::write(fd, job.data(), job.size()), static_cast<ssize_t>(job.size()));
    std::vector<std::pair<TickMs, char>> got;
    std::size_t mostHeld = 0;
    // The same loop as in answer(), but with read(), since recv() works only on sockets.
    while (clock.ticks() - start < 10'000 && (got.empty() || got.back().second != '\x04')) {
        vexil::WaitFd w{fd, POLLIN, 0};
        loop.waitFor(5, std::span(&w, 1));
        // Sampled only in the first 100 ms, while nearly all of the job must still be waiting
        // outside the simulator.
        if (clock.ticks() - start < 100) mostHeld = std::max(mostHeld, line->bufferedBytes());
        char b[64];
        ssize_t n;
        while ((n = ::read(fd, b, sizeof b)) > 0)
            for (ssize_t i = 0; i < n; ++i) got.emplace_back(clock.ticks(), b[i]);
    }
    ::close(fd);
    ASSERT_EQ(signproto::statusByte(text(got)), 0x40) << text(got);
    // The 20 NUL bytes in front count as well: they take the line about 21 ms like any others.
    const double want = lineMs(job.size() + got.size(), 9600);
    const double took = static_cast<double>(got.back().first - start);
    EXPECT_GE(took, want - 1.0);
    EXPECT_LE(took, want + 2.0 * PacedLine::kSliceMs);
    EXPECT_LE(mostHeld, 150u) << "in the first 100 ms the line carries 96 bytes; the rest waits in the terminal";
    // The client has closed its end, but the line belongs to the simulator and stays open for the
    // next one.
    EXPECT_TRUE(line->open());
}

// Once on real time: the real loop's timers, a real client.
TEST_F(PacedWireTest, OnRealTimeTwoKilobytesAt9600TakeAboutTwoSeconds) {
    vexil::PollLoop loop;
    auto listener = listen(loop, 9600);
    const int fd = test_support::connectLoopback(listener->port());
    ASSERT_GE(fd, 0);
    const std::string job = twoKilobyteJob();
    // The steady clock does not jump when the system time is set, and it is read before the first
    // byte is sent, so the measured time covers the whole exchange.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(test_support::sendAll(fd, job));
    const auto got = answer(loop, fd, 10'000);
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ::close(fd);
    ASSERT_EQ(signproto::statusByte(text(got)), 0x40);
    const double want = lineMs(job.size() + got.size(), 9600);  // about 2.14 s
    // Load on the machine can only make the answer later, so the lower bound is tight and the
    // upper one wide.
    EXPECT_GE(took, want - 5.0);
    EXPECT_LE(took, want + 400.0) << "a loaded machine may be late, never this late";
}

}  // namespace
}  // namespace vexil::sim
