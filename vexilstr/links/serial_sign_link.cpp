/*
 * Carries packets over a serial port that is looked up by its COM name. Opening configures the
 * port completely before the link takes hold of it, so port_ is set only while the link is open.
 * Sending has two phases, handing the bytes to the driver and then waiting for its queue to empty,
 * each with its own deadline on the event loop's clock. A failing step records its code in
 * lastResult_ and returns false, and a successful Open or Send resets it to 0. A failed Send
 * leaves the port open.
 */
#include "vexilstr/links/serial_sign_link.h"

#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_library.h"
#include "ports/serial/serial_port.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <poll.h>

namespace vexil::str {

namespace serial = vexil::ports::serial;

namespace {

// Write time-outs of the line: a constant and a part per byte.
constexpr TickMs kWriteConstantMs = 20;
constexpr TickMs kWritePerByteMs = 5;

// "COM<n>" to the library's port index n-1; -1 when it is no such name.
int portIndexOf(const std::string& name) {
    // At least four characters, so a bare "COM" is refused. "COM1" gives 0 and "COM99" gives 98.
    // "COM100" fails once n passes 99, a check that also keeps n from overflowing on long digit
    // strings, and "COM0" comes out as -1, the same as a bad name.
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0) return -1;
    int n = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
        if (n > 99) return -1;
    }
    return n - 1;
}

// Exact comparison works because 1.5 and 2.0 have exact float representations. Any other value
// falls back to one stop bit without an error.
serial::StopBits stopBitsOf(float value) {
    if (value == 1.5f) return serial::StopBits::OneAndHalf;
    if (value == 2.0f) return serial::StopBits::Two;
    return serial::StopBits::One;
}

}  // namespace

SerialSignLink::SerialSignLink(const SerialSettings& settings, EventLoop& loop) : settings_(settings), loop_(loop) {}

SerialSignLink::~SerialSignLink() { Close(); }

bool SerialSignLink::fail(int code) {
    lastResult_ = code;
    return false;
}

bool SerialSignLink::Open() {
    if (IsOpen()) return true;
    const int index = portIndexOf(settings_.comPort.get());
    if (index < 0) return fail(serial::kInvalidPort);
    // Opened on a line that every port takes; the control's line follows.
    serial::SerialPort* port = serial::openPort(index, 9600, 'N', 8, 1, &loop_);
    // The status is copied before close, so the code can still be reported afterwards.
    if (const int status = port->status(); status != serial::kSuccess) {
        port->close();
        return fail(status);
    }
    const serial::LineSettings line{settings_.baudRate.get(), settings_.parity.letter(), settings_.dataBits.get(),
                                    stopBitsOf(settings_.stopBits.get())};
    // Each step runs only if the one before it succeeded, so code ends up holding the first
    // failure.
    int code = port->setLineSettings(line);
    if (code == serial::kSuccess) code = port->setXonXoff(false);
    if (code == serial::kSuccess) code = port->setRtsCts(false);
    if (code == serial::kSuccess) code = port->setDtrDsr(false);
    if (code != serial::kSuccess) {
        port->close();
        return fail(code);
    }
    port_ = port;
    lastResult_ = 0;
    setOpen(true);
    return true;
}

void SerialSignLink::Close() {
    // The null test lets Close run repeatedly, as when the destructor follows an explicit Close.
    if (port_) {
        port_->close();
        port_ = nullptr;
    }
    setOpen(false);
}

bool SerialSignLink::Send(std::string_view packet) {
    if (!port_) return fail(serial::kInvalidPort);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(packet.data());
    const TickMs allowance = kWriteConstantMs + kWritePerByteMs * static_cast<TickMs>(packet.size());
    const TickMs writeDeadline = loop_.clock().ticks() + allowance;
    std::size_t sent = 0;
    while (sent < packet.size()) {
        const int code = port_->write(bytes + sent, packet.size() - sent);
        // A write may take only part of the data, so the count is added before the code is
        // examined and the next round continues after it.
        sent += static_cast<std::size_t>(std::max(port_->count(), 0L));
        if (code == serial::kSuccess) break;
        if (code != serial::kTransmitFull) return fail(code);
        if (loop_.clock().ticks() >= writeDeadline) return fail(serial::kTransmitFull);
        std::array<WaitFd, 1> fds{WaitFd{port_->waitDescriptor(), POLLOUT, 0}};
        // Wakes when the port can take more or at the deadline; the loop then tries one more write
        // before giving up.
        loop_.waitUntil(writeDeadline, fds);
        if (loop_.quitting()) return fail(serial::kGeneralFailure);
    }

    // The drain: until the bytes have left, at most their time on the line
    // (ten to twelve bits a byte) plus the allowance.
    const long baud = std::max<long>(settings_.baudRate.get(), 1);
    const TickMs lineMs = static_cast<TickMs>(packet.size()) * 12 * 1000 / baud;
    // For 100 bytes at 9600 baud, lineMs is 100 * 12 * 1000 / 9600 = 125 and the allowance 520, so
    // the drain may last 645 ms.
    const TickMs drainDeadline = loop_.clock().ticks() + lineMs + allowance;
    while (true) {
        const int queued = port_->transmitUsed();
        // A port that cannot count its queue is treated as drained. This test must come before the
        // one for negative codes.
        if (queued == serial::kNotSupported || queued == 0) break;
        if (queued < 0) return fail(queued);
        const TickMs now = loop_.clock().ticks();
        if (now >= drainDeadline) return fail(serial::kTransmitFull);
        // Sleeps about as long as the queued bytes need: 40 bytes at 9600 baud give 50 ms. The
        // lower limit of 1 avoids a busy loop, and the upper limit of 100 keeps the queue checked
        // regularly on slow lines.
        const TickMs step = std::clamp<TickMs>(static_cast<TickMs>(queued) * 12 * 1000 / baud, 1, 100);
        loop_.waitUntil(std::min(drainDeadline, now + step));
        if (loop_.quitting()) return fail(serial::kGeneralFailure);
    }
    lastResult_ = 0;
    return true;
}

}  // namespace vexil::str
