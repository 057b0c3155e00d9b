// Reads, writes and the timed line routines against a real pseudo-terminal,
// with the far end played by the test or by a peer. Time-outs run in virtual
// time; one test runs a slow peer on its own thread in real time.
#include "ports/serial/serial_io.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/poll_loop.h"
#include "ports/serial/serial_codes.h"
#include "serial_fixture.h"

namespace serial_test {
namespace {

using namespace vexil::ports::serial;
using namespace std::string_literals;

// Polls in real time, up to 2000 naps of 1 ms, because the kernel delivers the bytes while the
// virtual clock stands still. A read straight after a send could otherwise find an empty queue.
// The count must match exactly, so extra bytes fail too. The assertion leaves only this helper;
// the calling test goes on.
void awaitWaiting(SerialPort& port, int n) {
    for (int i = 0; i < 2000 && port.receiveUsed() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(port.receiveUsed(), n);
}

// The alphabet over and over, so a shorter pattern is the start of a longer one: pattern(10)
// equals the first ten bytes of pattern(15).
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i % 26);
    return s;
}

using SerialIoTest = SerialTest;

TEST_F(SerialIoTest, WriteIsCappedByTheFreeTransmitSpace) {
    setBufferSizes(5000, 5000);
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    const std::string data = pattern(6000);
    // A write larger than the free space is cut, not refused: 5000 of the 6000 bytes go out, and
    // count() tells the caller where to resume.
    EXPECT_EQ(port->write(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), kTransmitFull);
    EXPECT_EQ(port->count(), 5000);
    EXPECT_EQ(port->status(), kTransmitFull);
    EXPECT_EQ(pty.received(), data.substr(0, 5000));
    // The rest goes with the next write.
    EXPECT_EQ(port->write(reinterpret_cast<const std::uint8_t*>(data.data()) + 5000, 1000), 0);
    EXPECT_EQ(port->count(), 1000);
    // The successful write replaced the earlier kTransmitFull by itself; clearStatus() was not
    // needed.
    EXPECT_EQ(port->status(), 0);
    EXPECT_EQ(pty.received(), data.substr(5000));
}

TEST_F(SerialIoTest, ReadTakesOnlyWhatIsWaiting) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    std::uint8_t buf[10] = {};
    // An empty queue gives its own code at once, so a return of 0 means that at least one byte was
    // read.
    EXPECT_EQ(port->read(buf, sizeof buf), kNothingReceived);
    EXPECT_EQ(port->count(), 0);
    EXPECT_EQ(port->readChar(), kNothingReceived);

    pty.send("abc");
    awaitWaiting(*port, 3);
    EXPECT_EQ(port->receiveFree(), 1050 - 3);
    // Ten bytes are asked for and three are waiting: a short read is a success, and count() gives
    // its length.
    EXPECT_EQ(port->read(buf, sizeof buf), 0);
    EXPECT_EQ(port->count(), 3);
    EXPECT_EQ(std::memcmp(buf, "abc", 3), 0);

    // The s suffix keeps the NUL; as a plain literal the text would end there and one byte would
    // be sent. As a signed char 0xFF would be -1 and look like an error code, and 0 is valid data,
    // so callers must test for a result below zero.
    pty.send("\xff\x00"s);
    awaitWaiting(*port, 2);
    EXPECT_EQ(port->readChar(), 0xFF) << "bytes come back as 0-255, never negative";
    EXPECT_EQ(port->readChar(), 0);
}

TEST_F(SerialIoTest, ReadStringCases) {
    struct Case {
        const char* what;
        std::string input;
        std::size_t size;
        int terminator;
        int code;
        std::string text;
        std::string left;  // still waiting afterwards
    };
    // A CR is held until the next byte shows whether a LF follows. Size counts the closing NUL:
    // with 5, "ABCD" is stored and "EFG" stays queued for the next read.
    const std::vector<Case> cases = {
        {"CR LF ends a line", "AB\r\nC", 81, kTermNone, 0, "AB", "C"},
        {"CR LF ends a line (-2)", "AB\r\nC", 81, kTermCrLf, 0, "AB", "C"},
        {"terminator ends, CR kept", "AB\rC\x04Z", 81, 4, 0, "AB\rC", "Z"},
        {"CR LF stored with a byte terminator", "AB\r\n\x04", 81, 4, 0, "AB\r\n", ""},
        {"full buffer", "ABCDEFG", 5, 4, kStringFull, "ABCD", "EFG"},
        {"held CR kept at time-out (byte terminator)", "AB\r", 81, 4, kNothingReceived, "AB\r", ""},
        {"held CR dropped at time-out (no terminator)", "AB\r", 81, kTermNone, kNothingReceived, "AB", ""},
        {"nothing at all", "", 81, 4, kNothingReceived, "", ""},
        {"terminator CR ends at the CR", "A\rB\r", 81, 13, 0, "A", "B\r"},
        {"NUL bytes are stored", "A\0B\x04"s, 81, 4, 0, "A\0B"s, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PtyPair pty;
        auto port = open(pty);
        ASSERT_EQ(port->status(), 0);
        pty.send(c.input);
        // With the whole input queued first, a read that succeeds or fills its buffer takes no
        // virtual time; only the cases that run out of input use up the 2000 ms.
        awaitWaiting(*port, static_cast<int>(c.input.size()));
        // The '#' filling proves that the closing NUL checked below was written by readString,
        // even when it timed out with nothing stored.
        std::vector<char> buf(c.size, '#');
        const auto start = clock.ticks();
        EXPECT_EQ(readString(*port, buf.data(), buf.size(), c.terminator, 2000), c.code);
        EXPECT_EQ(port->status(), c.code);
        EXPECT_EQ(port->count(), static_cast<long>(c.text.size()));
        // Built from an explicit length, since a stored NUL would cut a plain C string short.
        EXPECT_EQ(std::string(buf.data(), c.text.size()), c.text);
        EXPECT_EQ(buf[c.text.size()], '\0');
        EXPECT_EQ(since(start), c.code == kNothingReceived ? 2000u : 0u);
        std::string left;
        for (int ch; (ch = port->readChar()) >= 0;) left += static_cast<char>(ch);
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(SerialIoTest, BadArgumentsAreRefusedAndNothingIsSent) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    char buf[8] = "xxxxxxx";
    // A buffer of one byte has room for the closing NUL alone. The call is refused, yet the buffer
    // still becomes an empty string.
    EXPECT_EQ(readString(*port, buf, 1, 4, 100), kInvalidArgument);
    EXPECT_EQ(buf[0], '\0');
    // 256 is one above the largest byte value, and -3 is one below kTermCrLf, which is -2.
    EXPECT_EQ(readString(*port, buf, sizeof buf, 256, 100), kInvalidArgument);
    EXPECT_EQ(readString(*port, buf, sizeof buf, -3, 100), kInvalidArgument);
    EXPECT_EQ(port->status(), kInvalidArgument);
    EXPECT_EQ(writeString(*port, "AB", 300), kInvalidArgument);
    EXPECT_EQ(writeString(*port, "AB", -3), kInvalidArgument);
    EXPECT_EQ(writeStringAndWait(*port, "AB", 300), kInvalidArgument);
    EXPECT_EQ(port->status(), kInvalidArgument);
    // Not even the valid text "AB" went out, so the terminator is checked before the first byte is
    // written.
    EXPECT_EQ(pty.received(100), "");
}

TEST_F(SerialIoTest, WriteStringSendsTextAndTerminator) {
    struct Case {
        std::string text;
        int terminator;
        std::string sent;
    };
    // Terminator 0 sends a real NUL byte and differs from kTermNone, which adds nothing. An empty
    // text still sends its terminator.
    const std::vector<Case> cases = {
        {"AB", kTermNone, "AB"}, {"AB", kTermCrLf, "AB\r\n"},  {"AB", 4, "AB\x04"},
        {"AB", 0, "AB\0"s},      {"AB\0CD"s, kTermNone, "AB"},  // the text ends at its NUL
        {"", 13, "\r"},
    };
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    for (const auto& c : cases) {
        EXPECT_EQ(writeString(*port, c.text, c.terminator), 0);
        EXPECT_EQ(pty.received(), c.sent);
        EXPECT_EQ(writeStringAndWait(*port, c.text, c.terminator), 0);
        EXPECT_EQ(pty.received(), c.sent);
    }
    // A pseudo-terminal hands every byte on at once, so its transmit queue
    // is always empty; a serial device would report 0 while bytes are queued.
    EXPECT_EQ(transmitEmpty(*port), 1);
}

TEST_F(SerialIoTest, WriteStringStopsAtAFullQueue) {
    // The second size is the transmit side: 10 bytes for a text of 15.
    setBufferSizes(1050, 10);
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    EXPECT_EQ(writeString(*port, pattern(15), 4), kTransmitFull);
    EXPECT_EQ(port->count(), 10);
    EXPECT_EQ(pty.received(), pattern(10)) << "no terminator after a text that did not go whole";
}

TEST_F(SerialIoTest, DrainReceiveEmptiesTheQueue) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    pty.send(pattern(300));
    awaitWaiting(*port, 300);
    EXPECT_EQ(drainReceive(*port), 0);
    EXPECT_EQ(port->receiveUsed(), 0);
    EXPECT_EQ(drainReceive(*port), 0) << "nothing waiting is no error";
}

TEST_F(SerialIoTest, ReadCharTimedWaitsForASlowPeerUpToItsTimeOut) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    PtyPeer peer(pty, PtyPeer::Mode::Answer);
    peer.setAnswer("E", '?');
    peer.attach(loop);
    struct Case {
        vexil::TickMs answerAfter;
        long timeout;
        int result;
        vexil::TickMs elapsed;
    };
    // An answer at 1500 ends the 5000 ms wait early. One due at 3000 misses the 2000 ms limit. A
    // time-out of 0 looks once and returns.
    for (const Case& c :
         {Case{1500, 5000, 'E', 1500}, Case{3000, 2000, kNothingReceived, 2000}, Case{0, 0, kNothingReceived, 0}}) {
        SCOPED_TRACE("answer after " + std::to_string(c.answerAfter) + " ms, time-out " + std::to_string(c.timeout));
        // This case must stay last, as the peer is not attached again.
        if (c.answerAfter == 0) peer.detach();  // nobody answers
        peer.setDelay(c.answerAfter);
        ASSERT_EQ(writeString(*port, "?", kTermNone), 0);
        const auto start = clock.ticks();
        EXPECT_EQ(readCharTimed(*port, c.timeout), c.result);
        EXPECT_EQ(since(start), c.elapsed);
        // In the second case the read gives up at 2000 and the "E" is due at 3000. Running the
        // loop to 4000 and draining again keeps it from being read as the next case's answer.
        drainReceive(*port);
        loop.waitFor(2000);  // lets a late answer arrive and go
        drainReceive(*port);
    }
}

TEST_F(SerialIoTest, ReadStringWaitsForASlowAnswer) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    PtyPeer sign(pty, PtyPeer::Mode::Answer);
    // The peer answers when it hears byte 4, the terminator that writeString adds to "F*".
    sign.setAnswer("\0\0E*\x01\x04"s, '\x04');
    sign.setDelay(1200);
    sign.attach(loop);
    ASSERT_EQ(writeString(*port, "F*", 4), 0);
    char buf[81];
    const auto start = clock.ticks();
    EXPECT_EQ(readString(*port, buf, sizeof buf, 4, 2000), 0);
    EXPECT_EQ(since(start), 1200u);
    EXPECT_EQ(port->count(), 5);
    // Six bytes are compared: the five counted ones and the closing NUL, which stands where the
    // terminator would have been.
    EXPECT_EQ(std::string(buf, 6), "\0\0E*\x01\0"s);
    EXPECT_EQ(sign.heard(), "F*\x04");
}

TEST_F(SerialIoTest, EchoPeerOnItsOwnThreadInRealTime) {
    // The far end is a separate device here: its own thread, real time, a
    // 300 ms delay, and the library on a PollLoop with a generous limit.
    vexil::PollLoop realLoop;
    // Must come before open(), which hands waitLoop to the new port.
    waitLoop = &realLoop;
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    PtyPeer echo(pty, PtyPeer::Mode::Echo);
    echo.setDelay(300);
    // Declared after the peer and the pair, so it is destroyed before them and the thread never
    // outlives what it uses.
    PeerThread thread(echo);
    ASSERT_EQ(writeString(*port, "ping", kTermCrLf), 0);
    char buf[32];
    // The echo brings back "ping" with its CR LF, which ends the line and is not stored.
    EXPECT_EQ(readString(*port, buf, sizeof buf, kTermNone, 10'000), 0);
    EXPECT_STREQ(buf, "ping");
}

TEST_F(SerialIoTest, DelayRunsTheLoopForItsTime) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    int ticks = 0;
    const auto timer = loop.startTimer(100, [&] { ++ticks; });
    const auto start = clock.ticks();
    EXPECT_EQ(delay(*port, 2000), 0);
    EXPECT_EQ(since(start), 2000u);
    // A 100 ms timer fits 20 times into 2000 ms; 19 leaves open whether the tick due at the very
    // end still runs.
    EXPECT_GE(ticks, 19) << "the event loop ran during the delay";
    // The callback refers to the local counter, while the loop belongs to the fixture and outlives
    // it.
    loop.stopTimer(timer);
}

TEST_F(SerialIoTest, EachPortWaitsOnTheLoopItWasOpenedWith) {
    // Two programs' worth of ports in one process: each wait runs its own
    // port's loop and moves its own clock only.
    PtyPair first;
    PtyPair second;
    // Opened while waitLoop still points at the fixture's loop; the second port gets the other
    // one.
    auto a = open(first, 0);
    vexil::VirtualClock otherClock;
    vexil::VirtualLoop otherLoop{otherClock, kRealGraceMs};
    waitLoop = &otherLoop;
    auto b = open(second, 1);
    ASSERT_EQ(a->status(), 0);
    ASSERT_EQ(b->status(), 0);
    const auto startA = clock.ticks();
    const auto startB = otherClock.ticks();
    EXPECT_EQ(readCharTimed(*b, 700), kNothingReceived);
    EXPECT_EQ(otherClock.ticks() - startB, 700u);
    EXPECT_EQ(since(startA), 0u) << "the first port's loop did not run";
    EXPECT_EQ(delay(*a, 300), 0);
    EXPECT_EQ(since(startA), 300u);
    EXPECT_EQ(otherClock.ticks() - startB, 700u);
}

TEST_F(SerialIoTest, WaitsGiveUpWhenTheLoopQuits) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    // Posted rather than called, so the quit happens inside the first wait. With a time-out of -1
    // nothing else would end that wait.
    loop.post([&] { loop.quit(); });
    EXPECT_EQ(readCharTimed(*port, -1), kGeneralFailure);
    char buf[8];
    // Nothing is posted again: once the loop has quit, later waits fail too.
    EXPECT_EQ(readString(*port, buf, sizeof buf, 4, -1), kGeneralFailure);
    EXPECT_EQ(delay(*port, 1000), kGeneralFailure);
}

TEST_F(SerialIoTest, DeviceThatGoesAwayGivesNegativeCodesNotAHang) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    pty.hangUp();
    // Waits for ever would hang here if a hung-up line were taken for "no data yet".
    EXPECT_EQ(readCharTimed(*port, -1), kNotPresent);
    char buf[8];
    EXPECT_EQ(readString(*port, buf, sizeof buf, 4, -1), kNotPresent);
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(port->write(bytes, sizeof bytes), kNotPresent) << "not 'queue full': a resend would never end";
    EXPECT_EQ(port->systemError(), EIO) << "the system's own code is kept beside the result code";
    EXPECT_EQ(writeStringAndWait(*port, "AB", 13), kNotPresent);
    // The result has three outcomes: 1 for empty, 0 for bytes still queued, negative for an error.
    // Used as a plain truth value, an error would pass for empty.
    EXPECT_LT(transmitEmpty(*port), 0);
    EXPECT_EQ(port->status(), kNotPresent);
    port->clearStatus();
    EXPECT_EQ(port->systemError(), 0);
    // release() takes the port out of the smart pointer first, so the explicit close, whose code
    // is checked, is the only one.
    EXPECT_EQ(port.release()->close(), 0);
}

}  // namespace
}  // namespace serial_test
