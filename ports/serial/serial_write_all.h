// Whole writes on a serial line: the one loop that every program's serial
// link runs to hand a block to the driver, and the wait for the driver's
// queue to empty afterwards.
//
// writeAll calls SerialPort::write until every byte went. While the line
// takes nothing it sleeps on the port's event loop: on the descriptor
// (POLLOUT) when the kernel's buffer is full, or for about the time the
// queued bytes take at the line's speed (1-100 ms) when the library's own
// transmit cap holds the write back (the descriptor is writable then, so a
// wait on it would return at once). A write that moved bytes is retried at
// once. The links differ in when they give up and how they wait, so those
// are rules:
//
//   stallMs         no byte moved for this long: Stalled
//   deadlineMs      the whole block has not gone this long after the start
//                   (counted from the first write, which took only part):
//                   TimedOut
//   roomWaitMs      one wait for room lasts at most this long, so the stop
//                   is looked at again that often (0: the wait lasts to the
//                   nearest limit)
//   stopRequested   asked with the loop's quitting; true ends it Stopped
//   stopAfterWait   the stop is looked at after each wait (true) or before
//                   it (false)
//
// drainOutput waits until the driver's queue is empty, within a deadline,
// looking again after about the queue's time on the line.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/clock.h"
#include "ports/common/link_error.h"
#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_port.h"

namespace vexil::ports::serial {

struct WriteAllRules {
    vexil::TickMs stallMs = 0;     ///< 0: no stall limit
    vexil::TickMs deadlineMs = 0;  ///< 0: no deadline
    vexil::TickMs roomWaitMs = 0;  ///< 0: a wait for room lasts to the nearest limit
    long baud = 0;                 ///< the line's speed, for the pause under the transmit cap (0: the port's)
    std::function<bool()> stopRequested;
    bool stopAfterWait = true;
};

enum class WriteEnd { Done, Failed, Stalled, TimedOut, Stopped };

struct WriteAllResult {
    WriteEnd end = WriteEnd::Done;
    /// The last write's code: kSuccess when Done, the device's code when
    /// Failed, kTransmitFull otherwise.
    int code = kSuccess;
    std::size_t moved = 0;  ///< bytes the driver took
};

/// Writes every byte of `bytes` to `port`, waiting on the port's event loop
/// as the rules say.
WriteAllResult writeAll(SerialPort& port, std::string_view bytes, const WriteAllRules& rules);

struct DrainRules {
    vexil::TickMs deadlineMs = 0;  ///< from now; 0: no deadline
    long baud = 9600;              ///< the line's speed (at least 1)
    int bitsPerByte = 10;          ///< for the estimate of the queue's time on the line
};

/// Waits until nothing is queued for output (a driver that cannot tell
/// counts as empty). kSuccess, kTransmitFull when the deadline passed first,
/// kGeneralFailure when the loop is quitting, or the code of a failed look
/// at the queue.
int drainOutput(SerialPort& port, const DrainRules& rules);

/// The links' error record of a step of `port` that failed with `code`:
/// the system's error behind it when the port kept one, else the code alone.
LinkError portFailure(const SerialPort& port, int code);

/// The speed the port's line is set to (9600 when the driver cannot tell).
long lineSpeed(SerialPort& port);

/// Whether bytes written to the port still take their time on a line after
/// the write: false for a pseudo-terminal, whose bytes are at the far end
/// once written (nothing waits in an output queue, no speed applies).
bool takesLineTime(SerialPort& port);

/// The time `queued` bytes take at `bitsPerSecond` with `bitsPerByte` each,
/// in ms, between 1 and 100: how long a wait on a queue lasts before it is
/// looked at again.
long queuePauseMs(long queued, long bitsPerSecond, int bitsPerByte);

}  // namespace vexil::ports::serial
