// Hayes modem commands against a fake modem on a real pseudo-terminal: the
// texts sent, the checks, and the reply wait of a negative response mode in
// virtual time. The last test runs a whole dial and hang-up with the modem
// on its own thread, in real time.
#include <functional>
#include <string>
#include <vector>

#include "platform/poll_loop.h"
#include "ports/serial/modem_commands.h"
#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_io.h"
#include "serial_fixture.h"

namespace serial_test {
namespace {

using namespace vexil::ports::serial;

using ModemTest = SerialTest;

// Reads reply lines until one with more than line ends in it (a modem
// command leaves the LF after its "OK" unread); "" at the time-out.
std::string nextReplyLine(SerialPort& port, long timeoutMs) {
    char line[81];
    while (readString(port, line, sizeof line, kTermNone, timeoutMs) == 0) {
        const std::string text = line;
        if (text.find_first_not_of("\r\n") != std::string::npos) return text;
    }
    return "";
}

TEST_F(ModemTest, ReplyWaitEndsAtTheExpectedReplyAfterTheSettleDelay) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    FakeModem modem(pty);
    modem.attach(loop);
    setModemResponse(1000, std::nullopt);
    EXPECT_EQ(modemResponseMode(), -1000);
    EXPECT_EQ(expectedModemReply(), "OK");

    // The reply lines are the echoed command and then OK.
    const auto start = clock.ticks();
    EXPECT_EQ(modemReset(*port), 0);
    EXPECT_EQ(since(start), static_cast<vexil::TickMs>(kModemSettleMs));
    EXPECT_EQ(modem.commands(), std::vector<std::string>{"ATZ"});
    EXPECT_EQ(modem.heard(), "ATZ\r");
}

TEST_F(ModemTest, ReplyTimeIsSharedBetweenLines) {
    struct Case {
        const char* what;
        bool silent;
        vexil::TickMs echoAfter, okAfter;
        std::string expected;
        int code;
        vexil::TickMs elapsed;
    };
    const std::vector<Case> cases = {
        {"no reply at all", true, 0, 0, "OK", kModemNoReply, 1000},
        {"echo at 600, OK at 900", false, 600, 900, "OK", 0, 900 + kModemSettleMs},
        // A fresh second per line would let this one through.
        {"echo at 600, OK at 1100", false, 600, 1100, "OK", kModemNoReply, 1000},
        {"expected reply is case-sensitive", false, 0, 0, "ok", kModemNoReply, 1000},
        {"a line that only starts with it", false, 0, 0, "O", kModemNoReply, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PtyPair pty;
        auto port = open(pty);
        ASSERT_EQ(port->status(), 0);
        FakeModem modem(pty);
        modem.setSilent(c.silent);
        modem.setDelays(c.echoAfter, c.okAfter);
        modem.attach(loop);
        setModemResponse(1000, c.expected);
        const auto start = clock.ticks();
        EXPECT_EQ(modemCommand(*port, "AT&F"), c.code);
        EXPECT_EQ(port->status(), c.code);
        EXPECT_EQ(since(start), c.elapsed);
        EXPECT_EQ(modem.heard(), "AT&F\r");
    }
}

TEST_F(ModemTest, ResponseModesWithoutAReplyWait) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    FakeModem modem(pty);
    modem.setSilent(true);
    modem.attach(loop);
    struct Case {
        long ms;
        const char* expected;
        vexil::TickMs elapsed;
    };
    // 0: no wait; a negative setting pauses for its time; no expected reply: no wait.
    for (const Case& c : {Case{0, "OK", 0}, Case{-300, "OK", 300}, Case{1000, "", 0}}) {
        SCOPED_TRACE(c.ms);
        setModemResponse(c.ms, c.expected);
        const auto start = clock.ticks();
        EXPECT_EQ(modemReset(*port), 0);
        EXPECT_EQ(since(start), c.elapsed);
    }
}

TEST_F(ModemTest, CommandTexts) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    struct Case {
        std::function<int(SerialPort&)> call;
        std::string sent;
    };
    auto dialIn = [](int mode) {
        return [mode](SerialPort& p) {
            p.setDialMode(mode);
            return modemDial(p, "5551234");
        };
    };
    const std::vector<Case> cases = {
        {modemReset, "ATZ\r"},
        {[](SerialPort& p) { return modemEcho(p, 0); }, "ATE0\r"},
        {[](SerialPort& p) { return modemEcho(p, 1); }, "ATE1\r"},
        {[](SerialPort& p) { return modemFSetting(p, 1); }, "ATF1\r"},
        {[](SerialPort& p) { return modemSetRegister(p, 0, 2); }, "ATS0=2\r"},
        {[](SerialPort& p) { return modemSetRegister(p, 100, 1000); }, "ATS100=1000\r"},  // 11 characters
        {[](SerialPort& p) { return modemWaitForCarrier(p, 45); }, "ATS7=45\r"},
        {[](SerialPort& p) { return modemCommand(p, "AT&C1&D2"); }, "AT&C1&D2\r"},
        {dialIn(SerialPort::kDialTone), "ATDT5551234\r"},
        {dialIn(SerialPort::kDialPulse), "ATDP5551234\r"},
        {dialIn(7), "ATD5551234\r"},
        {[](SerialPort& p) {
             p.setDialMode(SerialPort::kDialTone);
             return modemDial(p, std::string(45, '9'));  // 49 characters
         },
         "ATDT" + std::string(45, '9') + "\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(c.call(*port), 0);
        EXPECT_EQ(pty.received(), c.sent);
    }
}

TEST_F(ModemTest, BadArgumentsSendNothing) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    const std::vector<std::pair<const char*, std::function<int(SerialPort&)>>> cases = {
        {"echo 2", [](SerialPort& p) { return modemEcho(p, 2); }},
        {"echo -1", [](SerialPort& p) { return modemEcho(p, -1); }},
        {"f-setting 2", [](SerialPort& p) { return modemFSetting(p, 2); }},
        {"12-character register command", [](SerialPort& p) { return modemSetRegister(p, 1000, 1000); }},
        {"carrier wait of 12 characters", [](SerialPort& p) { return modemWaitForCarrier(p, 1234567); }},
        {"50-character dial", [](SerialPort& p) { return modemDial(p, std::string(46, '9')); }},
    };
    for (const auto& [what, call] : cases) {
        SCOPED_TRACE(what);
        port->clearStatus();
        EXPECT_EQ(call(*port), kInvalidArgument);
        EXPECT_EQ(port->status(), kInvalidArgument);
        EXPECT_EQ(pty.received(50), "");
    }
}

TEST_F(ModemTest, DialSendsAndTheCallerReadsTheResult) {
    struct Case {
        FakeModem::DialResult result;
        const char* line;  // "" = nothing within the caller's time
    };
    for (const Case& c :
         {Case{FakeModem::DialResult::Connect, "CONNECT 9600"}, Case{FakeModem::DialResult::Busy, "BUSY"},
          Case{FakeModem::DialResult::NoCarrier, "NO CARRIER"}, Case{FakeModem::DialResult::Nothing, ""}}) {
        SCOPED_TRACE(c.line);
        PtyPair pty;
        auto port = open(pty);
        ASSERT_EQ(port->status(), 0);
        FakeModem modem(pty);
        modem.setDialResult(c.result);
        modem.setDelays(0, 4000);  // the far end takes its time to answer
        modem.attach(loop);
        setModemResponse(0, std::nullopt);
        ASSERT_EQ(modemEcho(*port, 0), 0);
        loop.waitFor(5000);  // its OK
        ASSERT_EQ(drainReceive(*port), 0);

        const auto start = clock.ticks();
        EXPECT_EQ(modemDial(*port, "5551234"), 0);
        EXPECT_EQ(since(start), 0u) << "dial waits for no reply";
        EXPECT_EQ(nextReplyLine(*port, 30'000), c.line);
        EXPECT_EQ(modem.commands(), (std::vector<std::string>{"ATE0", "ATDT5551234"}));
    }
}

TEST_F(ModemTest, DialAndHangUpWithAModemOnItsOwnThread) {
    // In real time: the modem is a separate device on its own thread, the
    // library waits on a PollLoop; limits are generous.
    vexil::PollLoop realLoop;
    waitLoop = &realLoop;
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    FakeModem modem(pty);
    modem.setDelays(0, 50);
    PeerThread thread(modem);

    setModemResponse(2000, std::nullopt);
    EXPECT_EQ(modemReset(*port), 0);
    EXPECT_EQ(modemEcho(*port, 0), 0);
    EXPECT_EQ(modemFSetting(*port, 1), 0);
    EXPECT_EQ(modemWaitForCarrier(*port, 45), 0);
    EXPECT_EQ(modemCommand(*port, "AT&C1"), 0);
    EXPECT_EQ(modemDial(*port, "5551234"), 0);
    EXPECT_EQ(nextReplyLine(*port, 10'000), "CONNECT 9600");
    EXPECT_TRUE(modem.online());

    // Hang-up: the escape, then ATH0 as a command.
    const std::uint8_t escape[] = {'+', '+', '+'};
    EXPECT_EQ(port->write(escape, sizeof escape), 0);
    EXPECT_EQ(nextReplyLine(*port, 10'000), "OK");
    EXPECT_EQ(modemCommand(*port, "ATH0"), 0);
    EXPECT_FALSE(modem.online());
    EXPECT_EQ(modem.commands(),
              (std::vector<std::string>{"ATZ", "ATE0", "ATF1", "ATS7=45", "AT&C1", "ATDT5551234", "ATH0"}));
}

}  // namespace
}  // namespace serial_test
