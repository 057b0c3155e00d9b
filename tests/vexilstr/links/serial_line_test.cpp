// What the control's serial link puts on the line. A pseudo-terminal keeps
// the speed and the stop bits it was given, so those are read back from it;
// it forces 8 data bits without parity and never holds bytes back, so the
// parity, the data bits and the drain after a write are seen through a port
// table that records each call before the real driver carries it out.
#include <string>
#include <vector>

#include <termios.h>

#include <gtest/gtest.h>

#include "platform/poll_loop.h"
#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_library.h"
#include "ports/serial/serial_port.h"
#include "tests/support/device_map.h"
#include "tests/support/pty_pair.h"
#include "vexilstr/links/serial_packet_link.h"

namespace vexil::str {
namespace {

namespace serial = vexil::ports::serial;
using serial::SerialPort;
using test_support::DeviceMap;
using test_support::PtyPair;

// Builds the settings through their checked setters. A refused value is reported as a failure but
// doesn't stop the test. The port name is fixed at COM3, the name both tests map to the
// pseudo-terminal, so a link opened from these settings lands there.
SerialSettings settingsOf(std::int32_t baud, const char* parity, std::int16_t dataBits, float stopBits) {
    SerialSettings s;
    EXPECT_TRUE(s.comPort.set("COM3"));
    EXPECT_TRUE(s.baudRate.set(baud));
    EXPECT_TRUE(s.parity.set(parity));
    EXPECT_TRUE(s.dataBits.set(dataBits));
    EXPECT_TRUE(s.stopBits.set(stopBits));
    return s;
}

TEST(ControlSerialLine, ThePtyReadsBackTheControlsSpeedAndStopBits) {
    struct Case {
        std::int32_t baud;
        float stopBits;
        speed_t speed;
        bool twoStopBits;
    };
    // The stop bits go 1, 2, 1, 2 on one pseudo-terminal, which keeps its state between rows. The
    // link therefore has to clear CSTOPB as well as set it: if it left the bit alone, the 115200
    // row would still read two stop bits from the 2400 row.
    const Case cases[] = {
        {19200, 1.0f, B19200, false},
        {2400, 2.0f, B2400, true},
        {115200, 1.0f, B115200, false},
        {9600, 2.0f, B9600, true},
    };
    DeviceMap devices;
    PtyPair pty;
    devices.map("COM3", pty.slavePath());
    PollLoop loop;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " baud, " + std::to_string(c.stopBits) + " stop bits");
        const SerialSettings settings = settingsOf(c.baud, "None", 8, c.stopBits);
        SerialPacketLink link(settings, loop);
        ASSERT_TRUE(link.Open());
        // Line settings belong to the terminal and not to a descriptor, so reading them through
        // the test's own slave descriptor shows what the link set through its own.
        termios line{};
        ASSERT_EQ(::tcgetattr(pty.slave(), &line), 0);
        EXPECT_EQ(::cfgetospeed(&line), c.speed);
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.twoStopBits);
        // The literal is split because a hex escape takes every hex digit that follows it: "\x070"
        // would be the single byte 0x70, and "\x1C1" would not fit in a char. The packet is 4 + 3
        // + 2 + 4 = 13 bytes.
        ASSERT_TRUE(link.Send("\x01Z00\x02GA\x07"
                              "0\x1C"
                              "1x\x04"));
        EXPECT_EQ(pty.received().size(), 13u);
        link.Close();
    }
}

// The real driver's table with each call of interest recorded. After a
// write the queue reads as holding the written bytes for two looks, then
// empty, as a UART that takes a while to send them.
class RecordingLine final : public serial::SerialPortOps {
public:
    // Keeps a reference, so the driver's table has to outlive this object.
    explicit RecordingLine(const serial::SerialPortOps& driver) : driver_(driver) {}

    int setLineSettings(SerialPort& port, const serial::LineSettings& line) const override {
        // Recorded before the driver runs, so a setting that the driver refuses is in the list
        // too.
        lines.push_back(line);
        return driver_.setLineSettings(port, line);
    }
    int write(SerialPort& port, const std::uint8_t* bytes, std::size_t length) const override {
        events.push_back("write");
        const int code = driver_.write(port, bytes, length);
        // The pretended queue length is the port's count after the driver's write, which is 13 for
        // the test's packet. Each write starts the two looks again.
        queued_ = static_cast<int>(port.count());
        looksLeft_ = 2;
        return code;
    }
    int transmitUsed(SerialPort& port) const override {
        // When the driver answers below zero, its answer is returned in place of the pretended
        // count, with no event recorded and no look used up.
        if (driver_.transmitUsed(port) < 0) return driver_.transmitUsed(port);
        // The count is taken before the look is used up. After a write of 13 bytes, looksLeft_
        // goes 2, 1, 0 and the answers are 13, 13, 0. Before any write the answer is 0.
        const int queued = looksLeft_ > 0 ? queued_ : 0;
        if (looksLeft_ > 0) --looksLeft_;
        events.push_back("queue " + std::to_string(queued));
        return queued;
    }

    // The rest as the driver does it.
    int readChar(SerialPort& p) const override { return driver_.readChar(p); }
    int writeChar(SerialPort& p, std::uint8_t b) const override { return driver_.writeChar(p, b); }
    int close(SerialPort* p) const override { return driver_.close(p); }
    // Not recorded: a line set through this call adds nothing to lines, which holds the
    // setLineSettings calls alone.
    int setLine(SerialPort& p, long baud, char parity, int dataBits, int stopBits) const override {
        return driver_.setLine(p, baud, parity, dataBits, stopBits);
    }
    int setXonXoff(SerialPort& p, bool on) const override { return driver_.setXonXoff(p, on); }
    int setRtsCts(SerialPort& p, bool on) const override { return driver_.setRtsCts(p, on); }
    int setDtrDsr(SerialPort& p, bool on) const override { return driver_.setDtrDsr(p, on); }
    int setDtr(SerialPort& p, bool on) const override { return driver_.setDtr(p, on); }
    int setRts(SerialPort& p, bool on) const override { return driver_.setRts(p, on); }
    int transmitFree(SerialPort& p) const override { return driver_.transmitFree(p); }
    int receiveFree(SerialPort& p) const override { return driver_.receiveFree(p); }
    int receiveUsed(SerialPort& p) const override { return driver_.receiveUsed(p); }
    int purgeTransmit(SerialPort& p) const override { return driver_.purgeTransmit(p); }
    int read(SerialPort& p, std::uint8_t* b, std::size_t n) const override { return driver_.read(p, b, n); }
    int dump(SerialPort& p, const serial::LinePrinter& printer) const override { return driver_.dump(p, printer); }
    int sendBreak(SerialPort& p, long ms) const override { return driver_.sendBreak(p, ms); }
    int modemStatus(SerialPort& p) const override { return driver_.modemStatus(p); }
    int lineStatus(SerialPort& p) const override { return driver_.lineStatus(p); }
    int clearLineStatus(SerialPort& p) const override { return driver_.clearLineStatus(p); }
    void clearStatus(SerialPort& p) const override { driver_.clearStatus(p); }
    int waitDescriptor(const SerialPort& p) const override { return driver_.waitDescriptor(p); }

    // The overrides are const, so whatever they record has to be mutable.
    mutable std::vector<serial::LineSettings> lines;
    mutable std::vector<std::string> events;

private:
    const serial::SerialPortOps& driver_;
    mutable int queued_ = 0;
    mutable int looksLeft_ = 0;
};

TEST(ControlSerialLine, ParityAndDataBitsReachTheDriverAndASendWaitsForTheQueueToEmpty) {
    struct Case {
        const char* parity;
        char letter;
        std::int16_t dataBits;
    };
    // Every parity name is paired with the letter the driver should be given, and the data bits
    // vary between 6, 7 and 8, so a link that passed on fixed values would fail in some row.
    const Case cases[] = {{"Even", 'E', 7}, {"Odd", 'O', 8}, {"Mark", 'M', 7}, {"Space", 'S', 6}, {"None", 'N', 8}};
    DeviceMap devices;
    PtyPair pty;
    devices.map("COM3", pty.slavePath());
    PollLoop loop;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parity) + ", " + std::to_string(c.dataBits) + " data bits");
        const SerialSettings settings = settingsOf(4800, c.parity, c.dataBits, 1.0f);
        // Declared before the link and so destroyed after it, because the link's port works
        // through this table once setOps has been called.
        std::unique_ptr<RecordingLine> recording;
        // Stands in for the link's way of opening a port. It opens at 9600, N, 8, 1, while the
        // settings ask for 4800, so the speed recorded later can't be the one used for opening.
        // The recorder goes in after the open, which keeps calls made while opening out of the
        // record.
        SerialPacketLink link(settings, loop, [&recording](int index, EventLoop& l) {
            SerialPort* port = serial::openPort(index, 9600, 'N', 8, 1, &l);
            if (port->status() == serial::kSuccess) {
                // port->ops() has to be read before setOps replaces it, since the recorder
                // forwards to the table that was in place. A port that failed to open is returned
                // without a recorder.
                recording = std::make_unique<RecordingLine>(port->ops());
                port->setOps(*recording);
            }
            return port;
        });
        ASSERT_TRUE(link.Open());
        ASSERT_NE(recording, nullptr);
        // Exactly one setting is expected: Open hands over speed, parity, data bits and stop bits
        // in a single call. The check is fatal because lines[0] is read next.
        ASSERT_EQ(recording->lines.size(), 1u);
        EXPECT_EQ(recording->lines[0].baud, 4800);
        EXPECT_EQ(recording->lines[0].parity, c.letter);
        EXPECT_EQ(recording->lines[0].dataBits, c.dataBits);
        EXPECT_EQ(recording->lines[0].stopBits, serial::StopBits::One);

        ASSERT_TRUE(link.Send("\x01Z00\x02GA\x07"
                              "0\x1C"
                              "1x\x04"));
        // The bytes went, and the send ended only when the queue read empty.
        EXPECT_EQ(recording->events, (std::vector<std::string>{"write", "queue 13", "queue 13", "queue 0"}));
        EXPECT_EQ(pty.received().size(), 13u);
        link.Close();
    }
}

}  // namespace
}  // namespace vexil::str
