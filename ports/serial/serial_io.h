// Timed and line-oriented routines of the serial-port library, on top of the
// port operations. Each stores its result in the port's status and returns it
// (transmitEmpty and readCharTimed return a value instead, see below).
// Waits run the port's event loop (SerialPort::eventLoop); time-outs are in
// milliseconds, -1 waits for ever.
#pragma once

#include <cstddef>
#include <string_view>

#include "ports/serial/serial_port.h"

namespace vexil::ports::serial {

/// Terminators of writeString and readString: a byte 0-255, or one of these.
inline constexpr int kTermNone = -1;  ///< writeString sends nothing after the text
inline constexpr int kTermCrLf = -2;  ///< writeString sends CR LF after the text

/// Sends the bytes of `text` up to its first NUL with write, then the
/// terminator: a byte 0-255 as it is, kTermCrLf as CR LF, kTermNone nothing.
/// kInvalidArgument (nothing sent) for a terminator outside -2..255; the
/// write's code (kTransmitFull when the queue had no room, count() then
/// tells how many bytes went) stops before the terminator.
int writeString(SerialPort& port, std::string_view text, int terminator);

/// writeString, then waits (running the event loop) until the transmit
/// queue is empty. No time-out. Returns writeString's result.
int writeStringAndWait(SerialPort& port, std::string_view text, int terminator);

/// 1 when nothing is queued for output, 0 while bytes are, or a negative code.
/// A driver that cannot tell counts as empty (its kNotSupported is not kept).
int transmitEmpty(SerialPort& port);

/// Reads and drops what is waiting. 0, or the code of a failed read.
int drainReceive(SerialPort& port);

/// Reads one line or reply into `buffer` of `size` bytes (at most size - 1
/// characters, always NUL-terminated; count() = characters stored).
/// `terminator` 0-255 ends the read and is not stored. With a terminator of
/// -1 or -2 a CR LF pair ends the read and neither is stored; otherwise a CR
/// is stored as any other byte. Returns 0 when the terminator or line end
/// came, kNothingReceived at the time-out (what came so far is kept; a last
/// CR only with a terminator 0-255), kStringFull when the buffer filled,
/// kInvalidArgument for size < 2 or a terminator outside -2..255, or the
/// code of a failed read.
int readString(SerialPort& port, char* buffer, std::size_t size, int terminator, long timeoutMs);

/// The next byte (0-255) within `timeoutMs`, else kNothingReceived, or a
/// negative code of the port or the wait.
int readCharTimed(SerialPort& port, long timeoutMs);

/// Lets the event loop run for `ms` milliseconds. 0, or kGeneralFailure when
/// the loop is quitting.
int delay(SerialPort& port, long ms);

}  // namespace vexil::ports::serial
