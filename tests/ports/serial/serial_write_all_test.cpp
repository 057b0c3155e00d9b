// Whole writes against a real pseudo-terminal whose far end does not read
// (the kernel's buffer fills and the write waits on the descriptor), and
// against a line that drains at its speed behind the library's transmit
// cap, played by a driver table over the test's virtual clock. Time-outs run
// in virtual time.
#include "ports/serial/serial_write_all.h"

#include <string>

#include <sys/eventfd.h>
#include <unistd.h>

#include "ports/serial/serial_codes.h"
#include "serial_fixture.h"

namespace serial_test {
namespace {

using namespace vexil::ports::serial;

using SerialWriteAllTest = SerialTest;

/// More than a pseudo-terminal's buffer holds, so a far end that does not
/// read stops the write.
constexpr std::size_t kPastThePtyBuffer = 64 * 1024;

TEST_F(SerialWriteAllTest, ALineThatTakesNothingEndsAsTheRulesSay) {
    struct Case {
        const char* name;
        vexil::TickMs stallMs;
        vexil::TickMs deadlineMs;
        vexil::TickMs roomWaitMs;
        bool stop;
        bool stopAfterWait;
        WriteEnd end;
        vexil::TickMs endsAfterMs;  ///< the case's limit; a stop may come sooner
    };
    const Case cases[] = {
        {"stall", 30'000, 0, 0, false, true, WriteEnd::Stalled, 30'000},
        {"stall looked at every room wait", 1'050, 0, 100, false, true, WriteEnd::Stalled, 1'100},
        {"deadline", 0, 2'000, 0, false, true, WriteEnd::TimedOut, 2'000},
        {"stop after the first wait", 30'000, 0, 0, true, true, WriteEnd::Stopped, 30'000},
        {"stop before any wait", 30'000, 0, 100, true, false, WriteEnd::Stopped, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyPair pty;
        auto port = open(pty);
        ASSERT_EQ(port->status(), kSuccess);
        WriteAllRules rules;
        rules.stallMs = c.stallMs;
        rules.deadlineMs = c.deadlineMs;
        rules.roomWaitMs = c.roomWaitMs;
        rules.stopRequested = [&c] { return c.stop; };
        rules.stopAfterWait = c.stopAfterWait;
        const vexil::TickMs start = clock.ticks();
        const WriteAllResult r = writeAll(*port, std::string(kPastThePtyBuffer, 'x'), rules);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.code, kTransmitFull);
        EXPECT_GT(r.moved, 0u);
        EXPECT_LT(r.moved, kPastThePtyBuffer);
        // The far end's buffer may turn writable for a moment, which ends a
        // wait early: a stop after it comes within the limit.
        if (c.stop && c.stopAfterWait) EXPECT_LE(since(start), c.endsAfterMs);
        else EXPECT_EQ(since(start), c.endsAfterMs);
        EXPECT_EQ(pty.received().size(), r.moved) << "moved counts what reached the line";
    }
}

TEST_F(SerialWriteAllTest, AFailedDeviceEndsAtOnceWithItsCode) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), kSuccess);
    pty.hangUp();
    WriteAllRules rules;
    rules.stallMs = 30'000;
    const vexil::TickMs start = clock.ticks();
    const WriteAllResult r = writeAll(*port, "ABC", rules);
    EXPECT_EQ(r.end, WriteEnd::Failed);
    EXPECT_EQ(r.code, kNotPresent);
    EXPECT_EQ(since(start), 0u);
    EXPECT_EQ(portFailure(*port, r.code).result, kNotPresent);
    EXPECT_NE(portFailure(*port, r.code).code, 0) << "the system's error is kept";
}

/// A line behind the library's cap: at most `cap` bytes queued, draining at
/// `baud` (10 bits a byte) on the test's clock; its descriptor is always
/// writable, as a UART's is while the library holds a write back.
class CappedLine final : public SerialPortOps {
public:
    CappedLine(vexil::VirtualClock& clock, int cap, long baud) : clock_(clock), cap_(cap), baud_(baud) {}
    ~CappedLine() override { ::close(fd_); }

    int transmitUsed(SerialPort&) const override {
        drain();
        return queued_;
    }
    int write(SerialPort& port, const std::uint8_t*, std::size_t length) const override {
        // A loop that spins on the writable descriptor never lets the
        // clock move: end it rather than hang the test.
        if (++writes > kSpinLimit) return kGeneralFailure;
        drain();
        const auto k = std::min(length, static_cast<std::size_t>(cap_ - queued_));
        queued_ += static_cast<int>(k);
        sent += k;
        port.setCount(static_cast<long>(k));
        return k == length ? kSuccess : kTransmitFull;
    }
    int waitDescriptor(const SerialPort&) const override { return fd_; }
    int close(SerialPort* port) const override {
        SerialPort::destroy(port);
        return kSuccess;
    }

    static constexpr std::size_t kSpinLimit = 10'000;
    mutable std::size_t writes = 0;
    mutable std::size_t sent = 0;

private:
    void drain() const {
        const vexil::TickMs now = clock_.ticks();
        const auto gone = static_cast<int>((now - drainedAt_) * static_cast<vexil::TickMs>(baud_) / 10'000);
        if (gone == 0) return;
        queued_ = std::max(queued_ - gone, 0);
        drainedAt_ = now;
    }

    vexil::VirtualClock& clock_;
    int cap_;
    long baud_;
    int fd_ = ::eventfd(0, EFD_CLOEXEC);
    mutable int queued_ = 0;
    mutable vexil::TickMs drainedAt_ = clock_.ticks();
};

TEST_F(SerialWriteAllTest, AWriteHeldByTheTransmitCapSleepsWhileTheLineDrains) {
    CappedLine line(clock, 1050, 9600);
    SerialPortPtr port(SerialPort::create(0, SerialPort::kDriverSerial));
    ASSERT_NE(port, nullptr);
    port->setOps(line);
    port->setEventLoop(&loop);
    WriteAllRules rules;
    rules.stallMs = 30'000;
    rules.roomWaitMs = 100;
    rules.baud = 9600;
    const std::string block(5000, 'x');
    const vexil::TickMs start = clock.ticks();
    const WriteAllResult r = writeAll(*port, block, rules);
    EXPECT_EQ(r.end, WriteEnd::Done);
    EXPECT_EQ(r.moved, block.size());
    EXPECT_EQ(line.sent, block.size());
    // 3950 bytes past the cap leave at 960 a second: about 4.1 s, woken at
    // most every 100 ms, not on every turn of a writable descriptor.
    EXPECT_GE(since(start), 4'100u);
    EXPECT_LE(since(start), 4'300u);
    EXPECT_LT(line.writes, 100u);
}

TEST_F(SerialWriteAllTest, OnlyARealLineTakesTimeAfterTheWrite) {
    // A pseudo-terminal's bytes are at the far end once written, so its
    // users skip what a real line's time needs (batches, drains); a port of
    // any other driver is taken for a line.
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), kSuccess);
    EXPECT_FALSE(takesLineTime(*port));

    CappedLine line(clock, 1050, 9600);
    SerialPortPtr other(SerialPort::create(1, SerialPort::kDriverSerial));
    ASSERT_NE(other, nullptr);
    other->setOps(line);
    EXPECT_TRUE(takesLineTime(*other));
}

}  // namespace
}  // namespace serial_test
