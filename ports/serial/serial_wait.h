// The library's idle routine: one step of a wait on a port's event loop.
// Used by the line routines, the modem commands and the driver's break.
#pragma once

#include <limits>

#include "platform/clock.h"
#include "ports/serial/serial_port.h"

namespace vexil::ports::serial {

/// A deadline that never comes (a time-out of -1).
inline constexpr vexil::TickMs kNoDeadline = std::numeric_limits<vexil::TickMs>::max();

/// The tick count of the port's event loop.
vexil::TickMs loopNow(const SerialPort& port);

/// The deadline `timeoutMs` from now on the port's loop; a negative time-out
/// waits for ever.
vexil::TickMs deadlineAfter(const SerialPort& port, long timeoutMs);

/// Lets the event loop run until `deadline`, or, with `forInput`, until bytes
/// arrive on the port (or it hangs up) if sooner. Returns 0, kGeneralFailure
/// when the loop is quitting, or the port's code when its device is gone.
int idleUntil(SerialPort& port, vexil::TickMs deadline, bool forInput);

}  // namespace vexil::ports::serial
