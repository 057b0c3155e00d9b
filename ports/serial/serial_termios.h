// The kernel's terminal interface behind plain functions. serial_termios.cpp
// is the one file that includes the kernel's termios2 headers (they clash
// with the C library's <termios.h>); everything else of the library speaks
// through these functions and their plain records.
//
// Every function returns 0 on success or the errno of the failed call.
#pragma once

#include <cstdint>

namespace vexil::ports::serial::tty {

enum class Parity { None, Odd, Even, Mark, Space };

/// The line settings the library keeps apart from the kernel's record.
struct LineConfig {
    std::uint32_t speed = 9600;  ///< bits per second; any value, custom speeds included
    int dataBits = 8;            ///< 5-8
    Parity parity = Parity::None;
    int stopBits = 1;          ///< 1 or 2
    bool checkParity = false;  ///< report parity errors of received bytes
    bool xonXoffOut = false;   ///< honour XOFF from the peer
    bool xonXoffIn = false;    ///< send XOFF when the input fills
    bool rtsCts = false;       ///< hardware flow control on RTS/CTS
    std::uint8_t xonChar = 0x11;
    std::uint8_t xoffChar = 0x13;
};

/// Reads the device's current settings into `out` (speed, data bits, parity,
/// stop bits, flow-control flags, XON/XOFF characters).
int readLine(int fd, LineConfig& out);

/// Writes `cfg` to the device at once, in raw mode (no echo, no line
/// editing, no character translation, modem lines ignored for reading) with
/// reads that return at once with whatever is waiting. Speeds without a
/// constant of their own are set as custom speeds. EINVAL for a speed of 0 or
/// data bits outside 5-8.
int applyLine(int fd, const LineConfig& cfg);

/// Bytes waiting to be read and bytes still to go out.
int queueCounts(int fd, int& waiting, int& queued);
/// Bytes queued for sending alone (TIOCOUTQ). 0 or an errno.
int outputQueued(int fd, int& queued);

/// Modem-line bits as the library reports them.
inline constexpr int kLineDtr = 0x01;
inline constexpr int kLineRts = 0x02;
inline constexpr int kLineCts = 0x10;
inline constexpr int kLineDsr = 0x20;
inline constexpr int kLineRi = 0x40;
inline constexpr int kLineCd = 0x80;

/// The modem lines now set (kLine* bits).
int modemLines(int fd, int& lines);
/// Raises (`on`) or drops the kLineDtr / kLineRts lines in `lines`.
int setModemLines(int fd, int lines, bool on);

/// The kernel's running counts of line errors since the device was opened.
struct ErrorCounters {
    std::uint32_t frame = 0;
    std::uint32_t overrun = 0;  ///< the UART's own overruns
    std::uint32_t parity = 0;
    std::uint32_t brk = 0;
    std::uint32_t bufOverrun = 0;  ///< the kernel's input buffer overflowed
};
int errorCounters(int fd, ErrorCounters& out);

/// Starts (`on`) or ends a break.
int setBreak(int fd, bool on);
/// Sets the kernel's exclusive mode: further opens fail with EBUSY (root excepted).
int setExclusive(int fd, bool on);
/// Throws away the bytes queued for output.
int flushOutput(int fd);

}  // namespace vexil::ports::serial::tty
