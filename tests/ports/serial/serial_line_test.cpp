// Line settings, flow control, modem lines and the port dump on a real
// pseudo-terminal. A pseudo-terminal keeps the speed (custom speeds too),
// the stop bits and the flow-control flags, so those are read back from the
// device; it keeps no parity or data bits, so those are seen in the driver's
// kept settings through the dump. It has no modem lines, line errors or
// real break: those read as nothing set, which is all a test here can show.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_io.h"
#include "ports/serial/serial_termios.h"
#include "serial_fixture.h"

namespace serial_test {
namespace {

using namespace vexil::ports::serial;

tty::LineConfig deviceLine(const PtyPair& pty) {
    tty::LineConfig cfg;
    EXPECT_EQ(tty::readLine(pty.slave(), cfg), 0);
    return cfg;
}

std::vector<std::string> dumpOf(SerialPort& port) {
    std::vector<std::string> lines;
    EXPECT_EQ(port.dump([&](std::string_view l) { lines.emplace_back(l); }), 0);
    return lines;
}

// Waits (real time, bounded) until `n` bytes sent by the far end are waiting.
void awaitWaiting(SerialPort& port, int n) {
    for (int i = 0; i < 2000 && port.receiveUsed() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(port.receiveUsed(), n);
}

using SerialLineTest = SerialTest;

TEST_F(SerialLineTest, SetLineChecksAndWritesTheLine) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    struct Case {
        long baud;
        char parity;
        int dataBits;
        int stopBits;
        int code;
        std::uint32_t deviceSpeed;  // read back when the call succeeds
        const char* firstDumpLine;
    };
    const std::vector<Case> cases = {
        {57600, 'N', 8, 1, 0, 57600, "Port type:  MS Windows  DCB BaudRate: 57600   ByteSize: 8  Parity: 0"},
        {14400, 'e', 7, 2, 0, 14400, "Port type:  MS Windows  DCB BaudRate: 14400   ByteSize: 7  Parity: 2"},
        {9600, 'E', 8, 1, 0, 9600, "Port type:  MS Windows  DCB BaudRate: 9600    ByteSize: 8  Parity: 2"},
        {2400, 'o', 8, 1, 0, 2400, "Port type:  MS Windows  DCB BaudRate: 2400    ByteSize: 8  Parity: 1"},
        {1200, 'M', 8, 1, 0, 1200, "Port type:  MS Windows  DCB BaudRate: 1200    ByteSize: 8  Parity: 3"},
        {300, 's', 8, 1, 0, 300, "Port type:  MS Windows  DCB BaudRate: 300     ByteSize: 8  Parity: 4"},
        {128000, 'N', 8, 1, 0, 128000, "Port type:  MS Windows  DCB BaudRate: 130816  ByteSize: 8  Parity: 0"},
        {256000, 'N', 8, 1, 0, 256000, "Port type:  MS Windows  DCB BaudRate: 261888  ByteSize: 8  Parity: 0"},
        {115200, 'N', 8, 1, kInvalidBaud, 0, nullptr},
        {9600, 'X', 8, 1, kInvalidParity, 0, nullptr},
        {9600, 'N', 8, 3, kInvalidStopBits, 0, nullptr},
        {9600, 'N', 8, 0, kInvalidStopBits, 0, nullptr},
        // Not checked by set-line: the device refuses them when the line is
        // written.
        {9600, 'N', 9, 1, kGeneralFailure, 0, nullptr},
        {0, 'N', 8, 1, kGeneralFailure, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " " + c.parity + std::to_string(c.dataBits) + std::to_string(c.stopBits));
        ASSERT_EQ(port->setLine(57600, 'N', 8, 1), 0);  // a known line to start from
        EXPECT_EQ(port->setLine(c.baud, c.parity, c.dataBits, c.stopBits), c.code);
        EXPECT_EQ(port->status(), c.code);
        if (c.code != 0) {
            EXPECT_EQ(deviceLine(pty).speed, 57600u) << "a rejected line is not written";
            continue;
        }
        const tty::LineConfig dev = deviceLine(pty);
        EXPECT_EQ(dev.speed, c.deviceSpeed);
        EXPECT_EQ(dev.stopBits, c.stopBits);
        EXPECT_EQ(dumpOf(*port).at(1), c.firstDumpLine);
    }
}

TEST_F(SerialLineTest, RejectedSetLineLeavesBaudForTheNextApply) {
    PtyPair pty;
    auto port = open(pty, 0, 9600);
    ASSERT_EQ(port->status(), 0);
    EXPECT_EQ(port->setLine(1200, 'X', 7, 1), kInvalidParity);
    EXPECT_EQ(deviceLine(pty).speed, 9600u);
    EXPECT_EQ(dumpOf(*port).at(1), "Port type:  MS Windows  DCB BaudRate: 1200    ByteSize: 7  Parity: 0");
    // Any operation that writes the kept settings takes the baud rate along.
    EXPECT_EQ(port->setXonXoff(false), 0);
    EXPECT_EQ(deviceLine(pty).speed, 1200u);
}

TEST_F(SerialLineTest, OpenSetsARawLineAndTheDumpShowsIt) {
    setBufferSizes(5000, 5000);
    PtyPair pty;
    auto port = open(pty, 0, 9600, 'N', 8, 2);
    ASSERT_EQ(port->status(), 0);
    // Raw: bytes go both ways untranslated, nothing is echoed.
    pty.send("a\r\n\x03");
    awaitWaiting(*port, 4);
    std::uint8_t in[8] = {};
    ASSERT_EQ(port->read(in, sizeof in), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(in), static_cast<std::size_t>(port->count())), "a\r\n\x03");
    ASSERT_EQ(writeString(*port, "x\n", kTermNone), 0);
    EXPECT_EQ(pty.received(), "x\n");

    pty.send("abc");
    awaitWaiting(*port, 3);
    const std::vector<std::string> expected = {
        "",
        "Port type:  MS Windows  DCB BaudRate: 9600    ByteSize: 8  Parity: 0",
        "StopBits: 2 fBinary: 1  fRtsControl: 1",
        "Parity: 0  OutCtsFlow: 0  OutDsrFlow: 0  DtrControl: 1  OutX: 0  InX: 0",
        "Null: 0  DtrControl: 1  RtsControl: 1  XonChar: 11  XoffChar: 13",
        "XonLim: 1250  XoffLim: 1250  EofChr: 00  EvtChr: 00",
        // A pseudo-terminal never holds bytes back on output, and reports no
        // line errors or modem lines: those figures are 0 here.
        "RX count/free:     3/4997   TX count/free:     0/5000   BREAK/FE/OE/PE: 0000",
        "CE_BREAK:0  CE_FRAME:0  CE_MODE:0 CE_OVERRUN:0",
        "CE_RXOVER:0 CE_RXPARITY:0 CE_TXFULL:0  CTS/DSR/RI/CD: 0000",
        "8250:0000",
    };
    EXPECT_EQ(dumpOf(*port), expected);
    EXPECT_EQ(port->receiveFree(), 4997);
    EXPECT_EQ(port->transmitFree(), 5000);
}

TEST_F(SerialLineTest, FlowControlSettersWriteTheDevice) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);

    EXPECT_EQ(port->setXonXoff(true), 0);
    EXPECT_TRUE(deviceLine(pty).xonXoffOut);
    EXPECT_TRUE(deviceLine(pty).xonXoffIn);
    EXPECT_EQ(port->setXonXoff(false), 0);
    EXPECT_FALSE(deviceLine(pty).xonXoffOut);

    EXPECT_EQ(port->setRtsCts(true), 0);
    EXPECT_TRUE(deviceLine(pty).rtsCts);
    EXPECT_EQ(dumpOf(*port).at(2), "StopBits: 0 fBinary: 1  fRtsControl: 2");
    EXPECT_EQ(port->setRtsCts(false), 0);
    EXPECT_FALSE(deviceLine(pty).rtsCts);

    // This platform has no DTR/DSR handshake.
    EXPECT_EQ(port->setDtrDsr(true), kNotSupported);
    EXPECT_EQ(port->status(), kNotSupported);
    EXPECT_EQ(port->setDtrDsr(false), 0);
    EXPECT_EQ(dumpOf(*port).at(3), "Parity: 0  OutCtsFlow: 0  OutDsrFlow: 0  DtrControl: 0  OutX: 0  InX: 0");

    // DTR and RTS: the kept settings change; a pseudo-terminal has no such
    // lines to show them on.
    port->clearStatus();
    EXPECT_EQ(port->setDtr(true), 0);
    EXPECT_EQ(port->setRts(false), 0);
    EXPECT_EQ(dumpOf(*port).at(4), "Null: 0  DtrControl: 1  RtsControl: 0  XonChar: 11  XoffChar: 13");
}

TEST_F(SerialLineTest, ModemLinesLineErrorsAndBreakReadAsNothingOnAPty) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    // No modem lines and no line errors on a pseudo-terminal: nothing set,
    // not an error.
    EXPECT_EQ(port->modemStatus(), 0);
    EXPECT_EQ(port->lineStatus(), 0);
    EXPECT_EQ(port->clearLineStatus(), 0);
    EXPECT_EQ(port->purgeTransmit(), 0);
    // A break on a pseudo-terminal sends nothing; the call still holds it for
    // its time, with the event loop running.
    const auto start = clock.ticks();
    EXPECT_EQ(port->sendBreak(250), 0);
    EXPECT_EQ(since(start), 250u);
    EXPECT_EQ(pty.received(50), "");
}

}  // namespace
}  // namespace serial_test

namespace serial_test {
namespace {

using namespace vexil::ports::serial;

TEST_F(SerialTest, SetLineSettingsTakesWhatTheSystemDriverTakesAndRefusesTheRest) {
    PtyPair pty;
    auto port = open(pty);
    ASSERT_EQ(port->status(), 0);
    struct Case {
        LineSettings line;
        int code;
        std::uint32_t speed;  // read back when the call succeeds
        int stopBits;
        const char* firstDumpLine;
    };
    const Case cases[] = {
        {{115200, 'N', 8, StopBits::One},
         0,
         115200,
         1,
         "Port type:  MS Windows  DCB BaudRate: 115200  ByteSize: 8  Parity: 0"},
        {{56000, 'M', 7, StopBits::Two},
         0,
         56000,
         2,
         "Port type:  MS Windows  DCB BaudRate: 56000   ByteSize: 7  Parity: 3"},
        {{300, 'S', 5, StopBits::OneAndHalf},
         0,
         300,
         2,
         "Port type:  MS Windows  DCB BaudRate: 300     ByteSize: 5  Parity: 4"},
        {{9600, 'N', 8, StopBits::OneAndHalf}, kInvalidStopBits, 0, 0, nullptr},
        {{9600, 'N', 5, StopBits::Two}, kInvalidStopBits, 0, 0, nullptr},
        {{9600, 'N', 4, StopBits::One}, kInvalidDataBits, 0, 0, nullptr},
        {{9600, 'X', 8, StopBits::One}, kInvalidParity, 0, 0, nullptr},
        {{0, 'N', 8, StopBits::One}, kInvalidBaud, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(port->setLineSettings(c.line), c.code) << c.line.baud;
        if (c.code != 0) continue;
        tty::LineConfig cfg;
        ASSERT_EQ(tty::readLine(pty.slave(), cfg), 0);
        EXPECT_EQ(cfg.speed, c.speed);
        EXPECT_EQ(cfg.stopBits, c.stopBits);
        std::vector<std::string> lines;
        port->dump([&](std::string_view l) { lines.emplace_back(l); });
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1].substr(0, std::string(c.firstDumpLine).size()), c.firstDumpLine);
    }
}

}  // namespace
}  // namespace serial_test
