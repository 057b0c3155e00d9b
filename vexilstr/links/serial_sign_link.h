// SerialSignLink: the control's link over a serial line, through the suite's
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
#pragma once

#include "platform/event_loop.h"
#include "vexilstr/control/settings.h"
#include "vexilstr/control/sign_link.h"

namespace vexil::ports::serial {
class SerialPort;
}

namespace vexil::str {

class SerialSignLink final : public SignLink {
public:
    /// `settings` and `loop` must outlive the link.
    SerialSignLink(const SerialSettings& settings, EventLoop& loop);
    ~SerialSignLink() override;

    bool Open() override;
    void Close() override;
    bool Send(std::string_view packet) override;

    /// The serial library's code of the last failed step (0 when none failed).
    int lastResult() const { return lastResult_; }

private:
    bool fail(int code);

    const SerialSettings& settings_;
    EventLoop& loop_;
    ports::serial::SerialPort* port_ = nullptr;
    int lastResult_ = 0;
};

}  // namespace vexil::str
