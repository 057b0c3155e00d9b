// The kind of link that a job's settings name, and what its port is called:
// the one place that reads a site's TCP/IP flag and port code. The engine
// makes a job's link and names the port it lends the main window by it, the
// Error Log checks a failed job's record by it, and the job view names the
// port by it.
//
// Port codes: 1-4 are the serial ports COM1-COM4 (a direct line or a
// modem), 5-7 the printer ports LPT1-LPT3 (named by ports/printer, which
// stands below txhub). With the TCP/IP flag set a job goes to the site's
// address and port whatever its code.
#pragma once

#include <string>

namespace vexil::txhub {

struct SendJob;

enum class LinkKind {
    Serial,   ///< port code 1-4 (modem or direct line)
    Tcp,      ///< TCP/IP flag set
    Printer,  ///< port code 5-7, LPT1-LPT3
};

inline constexpr int kFirstSerialPort = 1;
inline constexpr int kLastSerialPort = 4;
/// The last port code, LPT3.
inline constexpr int kLastPortCode = 7;

/// The kind of link of a site with `tcpip` and `portCode`: Tcp when the flag
/// is set, Printer for port codes 5-7, Serial otherwise.
LinkKind linkKindOf(int tcpip, int portCode);
LinkKind linkKindOf(const SendJob& job);

/// True for the codes of a port of this machine, 1-7.
bool isPortCode(int portCode);

/// "COM1"-"COM4" for 1-4, "LPT1"-"LPT3" for 5-7, "" for any other code.
std::string portCodeName(int portCode);

/// The port of this machine that `job`'s link holds, as the status bar and
/// the operator's messages name it: the COM port of its code on a serial link
/// ("COM" and the code for a code that names no serial port), the LPT port
/// on a printer link, "" over TCP/IP.
std::string linkPortName(const SendJob& job);

/// What `job`'s link holds, as jobs sent side by side tell links apart: its
/// COM or LPT port ("COM2", "LPT1"), or over TCP/IP "TCP " with the address
/// and port ("TCP 127.0.0.1:3001"). Two jobs with the same key go over one
/// link, one after the other.
std::string linkKey(const SendJob& job);

}  // namespace vexil::txhub
