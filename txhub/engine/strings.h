// The transmission engine's texts: the status texts 3000-3006 (kept in the
// program's one string table, txhub/app/resources.h, and named again here
// for the engine's code) and the texts 4000-4014 of the sign checks and the
// modem dialer. Ids and texts are the program's resources and keep their
// numbers; two blanks end each status condition so that several can follow
// one another on one log line.
#pragma once

#include "txhub/app/resources.h"

#include <string>
#include <string_view>

namespace vexil::txhub {

// Status texts of the active-job panel (the program's string table).
// kStrSending 3000 "Sending . . .", kStrIdle 3001 "Idle", kStrTerminating
// 3002 "Terminating . . .", kStrDialing 3003 "Dialing %1 . . .",
// kStrDisconnecting 3004 "Disconnecting Modem . . .", kStrClearingErrors
// 3005 "Clearing Errors . . .", kStrCheckingErrors 3006 "Checking for
// Errors . . ." are declared in txhub/app/resources.h.

// Sign status conditions, in the order they are reported (highest bit first).
inline constexpr int kStrIllegalCommand = 4000;  ///< status bit 0x20
inline constexpr int kStrChecksumError = 4001;   ///< 0x10
inline constexpr int kStrBufferOverflow = 4002;  ///< 0x08
inline constexpr int kStrSerialTimeout = 4003;   ///< 0x04
inline constexpr int kStrFramingError = 4004;    ///< 0x02
inline constexpr int kStrParityError = 4005;     ///< 0x01
inline constexpr int kStrStatusOk = 4006;        ///< a file without errors
// Modem replies ("\r\n" included: they end the "Status:" log line).
inline constexpr int kStrNoAnswer = 4007;
inline constexpr int kStrBusy = 4008;
inline constexpr int kStrNoDialtone = 4009;
inline constexpr int kStrNoCarrier = 4010;
inline constexpr int kStrConnected = 4011;
inline constexpr int kStrUnknownError = 4012;
inline constexpr int kStrNoResponse = 4013;   ///< no answer, or a zero status byte
inline constexpr int kStrSocketError = 4014;  ///< "%d" is the socket error

// Log texts of a file whose link failed while it was sent (a TCP/IP link
// logs "Socket Error: %d" instead). The cause follows on a line of its own
// when the link's error record names one (sign_link.h, causeLine).
inline constexpr std::string_view kLinkLostText = "Connection lost.  ";
inline constexpr std::string_view kCarrierLostText = "Carrier lost.  ";
inline constexpr std::string_view kPrinterFailedText = "Printer output failed.  ";

/// The text of an engine string (4000-4014), or of any other id of the
/// program's table (resourceString); "" for an id that neither holds.
std::string_view engineString(int id);

/// "Socket Error: %d" with `error`.
std::string socketErrorText(int error);

}  // namespace vexil::txhub
