// The serial-port library: its process-wide settings and opening a port on
// the event loop that every wait on that port goes through.
//
// The settings keep their last values for the life of the process:
//   receive / transmit buffer sizes for the next open   1050 / 1050
//   modem response mode                                  0 (no wait)
//   expected modem reply                                 "OK"
//
// Waits (timed reads, delays, modem replies, breaks, output drain) run the
// port's event loop: pending events are handled, then the wait sleeps on
// the port's descriptor or on the loop until its deadline; it never spins.
// Time-outs are measured on the loop's clock, so a VirtualLoop runs them in
// virtual time. When the loop is quitting a wait gives up with
// kGeneralFailure (-1). Handlers that run during a wait may use the library
// again; the caller of a wait must allow for that.
//
// Everything here runs on the one thread of the event loop.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_port.h"

namespace vexil {
class EventLoop;
}

namespace vexil::ports::serial {

/// Queue sizes used by the next open. Nothing is validated.
void setBufferSizes(int receive, int transmit);
int receiveBufferSize();
int transmitBufferSize();

/// Opens "COM<portIndex+1>" (port index 0 = COM1) through the device map,
/// with its waits on `loop` (null: the library's own loop, see
/// SerialPort::eventLoop),
/// exclusively, and sets the line: `baud` up to 57600, or 128000 / 256000;
/// `parity` one of E O N M S in either case; `dataBits`; `stopBits` 1 or 2.
/// Never returns null. The result's status tells how it went: 0, or
/// kInvalidPort, kNotPresent (no such device), kPortInUse (held by another
/// program or this one, or access denied), kOutOfMemory (the fallback
/// object), a set-line code (-25, -26, -28), or another code. The port
/// belongs to the library; release it with close() in every case.
SerialPort* openPort(int portIndex, long baud, char parity, int dataBits, int stopBits,
                     vexil::EventLoop* loop = nullptr);

/// As openPort, for programs whose list of speeds goes past the library's
/// own: `baud` may be any speed above 0 that the device takes (115200 and
/// custom speeds included), `dataBits` 5-8 (kInvalidDataBits otherwise).
/// The result and its ownership are as openPort's.
SerialPort* openPortAnySpeed(int portIndex, long baud, char parity, int dataBits, int stopBits, vexil::EventLoop* loop);

/// A text for the operator naming the port, its device and the cause of a
/// failure with result `code`: "COM2 (/dev/ttyUSB1): in use by another
/// program". The device is the device map's entry as it reads now ("COM17:
/// no such port" when it names none). kPortInUse reads "access denied" when
/// this user may not open the device for reading and writing, else "in use
/// by another program"; where openFailureCause has more to say it replaces
/// that ("COM1: access denied to /dev/ttyUSB0: add the user to ...", "COM1:
/// /dev/ttyUSB0 in use by PID 42 (picocom)"); other codes read as codeText.
std::string describePortFailure(int portIndex, int code);

/// Sets the modem response mode to minus `ms` (a command then waits up to
/// `ms` for the expected reply; a negative `ms` makes every command pause
/// -`ms` instead, 0 turns waiting off) and replaces the expected reply when
/// one is given. An empty expected reply means none: commands do not wait.
void setModemResponse(long ms, std::optional<std::string_view> expectedReply);
long modemResponseMode();
const std::string& expectedModemReply();

/// The library's own loop, for ports opened without one.
vexil::EventLoop& defaultEventLoop();

}  // namespace vexil::ports::serial
