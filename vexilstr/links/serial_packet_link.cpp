#include "vexilstr/links/serial_packet_link.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_library.h"
#include "ports/serial/serial_port.h"
#include "ports/serial/serial_write_all.h"

namespace vexil::str {

namespace serial = vexil::ports::serial;

namespace {

// Write time-outs of the line: a constant and a part per byte.
constexpr TickMs kWriteConstantMs = 20;
constexpr TickMs kWritePerByteMs = 5;
// A byte's time on the line is reckoned at the most bits a frame can take.
constexpr int kBitsPerByte = 12;

// "COM<n>" to the library's port index n-1; -1 when it is no such name.
int portIndexOf(const std::string& name) {
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0) return -1;
    int n = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
        if (n > 99) return -1;
    }
    return n - 1;
}

serial::StopBits stopBitsOf(float value) {
    if (value == 1.5f) return serial::StopBits::OneAndHalf;
    if (value == 2.0f) return serial::StopBits::Two;
    return serial::StopBits::One;
}

}  // namespace

SerialPacketLink::SerialPacketLink(const SerialSettings& settings, EventLoop& loop, PortOpener opener)
    : settings_(settings), loop_(loop), opener_(std::move(opener)) {}

SerialPacketLink::~SerialPacketLink() { Close(); }

bool SerialPacketLink::fail(int code, const serial::SerialPort* port) {
    return keepFailure(port ? serial::portFailure(*port, code) : ports::LinkError::library(code));
}

bool SerialPacketLink::Open() {
    if (IsOpen()) return true;
    const int index = portIndexOf(settings_.comPort.get());
    if (index < 0) return fail(serial::kInvalidPort);
    // Opened on a line that every port takes; the control's line follows.
    serial::SerialPort* port = opener_ ? opener_(index, loop_) : serial::openPort(index, 9600, 'N', 8, 1, &loop_);
    if (const int status = port->status(); status != serial::kSuccess) {
        fail(status, port);
        port->close();
        return false;
    }
    const serial::LineSettings line{settings_.baudRate.get(), settings_.parity.letter(), settings_.dataBits.get(),
                                    stopBitsOf(settings_.stopBits.get())};
    int code = port->setLineSettings(line);
    if (code == serial::kSuccess) code = port->setXonXoff(false);
    if (code == serial::kSuccess) code = port->setRtsCts(false);
    if (code == serial::kSuccess) code = port->setDtrDsr(false);
    if (code != serial::kSuccess) {
        fail(code, port);
        port->close();
        return false;
    }
    port_ = port;
    clearFailure();
    setOpen(true);
    return true;
}

void SerialPacketLink::Close() {
    if (port_) {
        port_->close();
        port_ = nullptr;
    }
    setOpen(false);
}

bool SerialPacketLink::Send(std::string_view packet) {
    if (!port_) return fail(serial::kInvalidPort);
    const TickMs allowance = kWriteConstantMs + kWritePerByteMs * static_cast<TickMs>(packet.size());
    serial::WriteAllRules rules;
    rules.deadlineMs = allowance;
    const serial::WriteAllResult sent = serial::writeAll(*port_, packet, rules);
    switch (sent.end) {
    case serial::WriteEnd::Done: break;
    case serial::WriteEnd::Stopped: return fail(serial::kGeneralFailure);
    default: return fail(sent.code, port_);
    }
    // The drain: until the bytes have left, at most their time on the line
    // (ten to twelve bits a byte) plus the allowance. A pseudo-terminal's
    // bytes are at the far end once written: nothing is left to drain.
    if (!serial::takesLineTime(*port_)) {
        clearFailure();
        return true;
    }
    const long baud = std::max<long>(settings_.baudRate.get(), 1);
    const TickMs lineMs = static_cast<TickMs>(packet.size()) * kBitsPerByte * 1000 / baud;
    const serial::DrainRules drain{.deadlineMs = lineMs + allowance, .baud = baud, .bitsPerByte = kBitsPerByte};
    if (const int code = serial::drainOutput(*port_, drain); code != serial::kSuccess) return fail(code, port_);
    clearFailure();
    return true;
}

}  // namespace vexil::str
