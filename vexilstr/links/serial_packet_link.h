// SerialPacketLink: the control's link over a serial line, through the suite's
// serial-port library. The one file of the control that calls that library.
//
// Open reads the control's current settings (the objects themselves, not
// copies), opens the port by its name through the device map, exclusively,
// and sets the line "baud,parity letter,data bits,stop bits" with every kind
// of flow control off. A line the device cannot take (4 data bits, 1.5 stop
// bits except with 5 data bits, 2 with 5) fails the open, as the system's
// driver refuses it.
//
// Send hands the whole packet to the driver within 20 ms + 5 ms a byte,
// then waits until it has left the driver's queue, within the time the
// bytes take at the line's speed plus the same allowance. Nothing is read
// from the sign. Every wait sleeps on the event loop given at construction.
// A failed step keeps the serial library's code, with the system's error
// behind it, in lastFailure().
#pragma once

#include <functional>

#include "platform/event_loop.h"
#include "vexilstr/control/packet_link.h"
#include "vexilstr/control/settings.h"

namespace vexil::ports::serial {
class SerialPort;
}

namespace vexil::str {

class SerialPacketLink final : public PacketLink {
public:
    /// Opens the port of `portIndex` (0 = COM1) on `loop` with a line every
    /// port takes; never null, the status tells how it went. Empty: the
    /// serial library's openPort.
    using PortOpener = std::function<ports::serial::SerialPort*(int portIndex, EventLoop& loop)>;

    /// `settings` and `loop` must outlive the link.
    SerialPacketLink(const SerialSettings& settings, EventLoop& loop, PortOpener opener = {});
    ~SerialPacketLink() override;

    bool Open() override;
    void Close() override;
    bool Send(std::string_view packet) override;

private:
    /// Keeps the failure of a step with the serial library's `code` (and
    /// the system's error that `port` kept behind it); false.
    bool fail(int code, const ports::serial::SerialPort* port = nullptr);

    const SerialSettings& settings_;
    EventLoop& loop_;
    PortOpener opener_;
    ports::serial::SerialPort* port_ = nullptr;
};

}  // namespace vexil::str
