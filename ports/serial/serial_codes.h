// Result codes of the serial-port library, and the mapping of a failed system
// call (errno) to them.
//
// Every operation of the library answers 0 for success or one of the negative
// codes below; a port keeps the last result code in its status. The codes fall
// into four classes:
//   caller's mistake   kInvalidPort, kInvalidArgument, kInvalidBaud,
//                      kInvalidParity, kInvalidDataBits, kInvalidStopBits
//   system failure     kGeneralFailure, kPortInUse, kNotPresent (from errno,
//                      see codeFromErrno), kOutOfMemory
//   the line itself    kNothingReceived, kTransmitFull, kModemNoReply,
//                      kStringFull
//   not supported      kNotSupported
// The codes are this library's own and never errno values.
#pragma once

#include <string>

namespace vexil::ports::serial {

inline constexpr int kSuccess = 0;
inline constexpr int kGeneralFailure = -1;  ///< system error without a mapping
inline constexpr int kInvalidPort = -2;     ///< port index the device map cannot name
inline constexpr int kPortInUse = -3;       ///< port in use or access denied
inline constexpr int kOutOfMemory = -5;
inline constexpr int kInvalidArgument = -7;
inline constexpr int kNothingReceived = -8;  ///< nothing received / timed out
inline constexpr int kTransmitFull = -9;     ///< transmit queue full, write incomplete
inline constexpr int kNotPresent = -14;      ///< port hardware not present (or gone)
inline constexpr int kModemNoReply = -22;    ///< modem did not give the expected reply in time
inline constexpr int kNotSupported = -24;    ///< operation not supported by this driver
inline constexpr int kInvalidBaud = -25;
inline constexpr int kInvalidParity = -26;
inline constexpr int kInvalidDataBits = -27;
inline constexpr int kInvalidStopBits = -28;
inline constexpr int kStringFull = -31;  ///< receive string buffer full

/// The result code for a failed system call:
///   ENOENT, ENODEV, ENXIO, EIO, ENOTTY  -> kNotPresent (no such device, the
///                                          device went away, or the file is
///                                          not a serial line)
///   EACCES, EPERM, EBUSY, EWOULDBLOCK   -> kPortInUse (denied, or held by
///                                          another opener)
///   ENOMEM                              -> kOutOfMemory
///   anything else                       -> kGeneralFailure
int codeFromErrno(int err);

/// A short text of the cause behind a result code, for the operator
/// ("port hardware not present", "baud rate not supported"); an unknown
/// code reads "result code N".
std::string codeText(int code);

}  // namespace vexil::ports::serial
