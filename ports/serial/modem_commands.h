// Hayes modem commands over a serial port.
//
// A modem command is sent as text and CR with writeStringAndWait; then, by
// the library's modem response mode (setModemResponse, serial_library.h):
//   mode 0   no wait;
//   mode > 0 a pause of that many ms;
//   mode < 0 reply lines are read for at most -mode ms in all (each line gets
//            what the previous one left): a line ends at CR, LF is ignored,
//            a line of 39 characters ends early. A line equal to the
//            expected reply (exact, case-sensitive) ends the wait, followed
//            by a 500 ms settle pause. Time running out first gives
//            kModemNoReply (-22). With no expected reply set there is no wait.
// Results: 0 or a negative code, also stored in the port's status. A command
// that fails its checks returns kInvalidArgument and sends nothing.
#pragma once

#include <string_view>

#include "ports/serial/serial_port.h"

namespace vexil::ports::serial {

/// Longest texts the modem commands accept.
inline constexpr std::size_t kMaxRegisterCommand = 11;  ///< "ATS<r>=<v>"
inline constexpr std::size_t kMaxDialCommand = 49;      ///< prefix and number
/// Size of the buffer a reply line is read into (39 characters and a NUL).
inline constexpr std::size_t kModemLineBuffer = 40;
/// Settle pause after the expected reply, in ms.
inline constexpr long kModemSettleMs = 500;

/// Sends `text` (up to its first NUL) and CR, and waits as the response mode says.
int modemCommand(SerialPort& port, std::string_view text);

/// "ATZ".
int modemReset(SerialPort& port);
/// "ATE0" / "ATE1"; any other `value` is kInvalidArgument.
int modemEcho(SerialPort& port, int value);
/// "ATF0" / "ATF1"; any other `value` is kInvalidArgument.
int modemFSetting(SerialPort& port, int value);
/// "ATS<reg>=<value>" in decimal; kInvalidArgument past 11 characters.
int modemSetRegister(SerialPort& port, int reg, int value);
/// Register 7, the seconds to wait for a carrier.
int modemWaitForCarrier(SerialPort& port, int seconds);
/// "ATDT", "ATDP" or "ATD" (by the port's dial mode) and `number` (up to its
/// first NUL), CR. kInvalidArgument past 49 characters. Only sends and waits
/// for the output to drain: the caller reads CONNECT or BUSY itself.
int modemDial(SerialPort& port, std::string_view number);

}  // namespace vexil::ports::serial
