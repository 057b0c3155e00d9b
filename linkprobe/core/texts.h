// The operator texts of the network tester, in one table. The texts in
// quotes of the window and its messages are used as they stand; the
// additions of this program (per-pass figures, checks of the TCP/IP fields,
// failures while sending) follow them.
#pragma once

namespace vexil::probe::text {

inline constexpr char kWindowTitle[] = "Network Tester";
inline constexpr char kSerialOption[] = "Serial";
inline constexpr char kTcpOption[] = "TCP/IP";
inline constexpr char kComBox[] = "Com ";  // followed by 1-4
inline constexpr char kBaudRate[] = "Baud Rate:";
inline constexpr char kDataBits[] = "Data Bits:";
inline constexpr char kParity[] = "Parity:";
inline constexpr char kStopBits[] = "Stop Bits:";
inline constexpr char kIpAddress[] = "IP Address:";
inline constexpr char kPort[] = "Port:";
inline constexpr char kBroadcast[] = "Broadcast";
inline constexpr char kStart[] = "Start";
inline constexpr char kStop[] = "Stop";
// Accessible names of the controls that show no text of their own.
inline constexpr char kStatusName[] = "Status";
inline constexpr char kSerialFrameName[] = "Serial ports";
inline constexpr char kTcpFrameName[] = "TCP/IP connection";

// Status line: kSending + pass number; kPassDone + pass number + kComplete;
// after an error, kPassDone + pass number + kStopped + what the message said.
inline constexpr char kSending[] = "Sending Broadcast #  ";
inline constexpr char kPassDone[] = "Broadcast # ";
inline constexpr char kComplete[] = " Complete";
inline constexpr char kStopped[] = " Stopped: ";

inline constexpr char kNoComPort[] = "You must have at least one Com Port selected to start sending.";
inline constexpr char kSocketErrorTitle[] = "Socket Error";
inline constexpr char kSocketError[] = "Error connecting to IP Address and/or Port";
inline constexpr char kTimeoutTitle[] = "Connection Timeout";
inline constexpr char kTimeout[] = "Timeout occurred while attempting to connect to IP Address and/or Port";

inline constexpr char kNoIpAddress[] = "You must enter an IP Address to start sending.";
inline constexpr char kBadPort[] = "The Port must be a number from 1 to 65535.";
inline constexpr char kSendFailed[] = "Sending to ";  // + host:port + ": " + cause
inline constexpr char kLineStalled[] = "nothing could be written for 30 seconds";
/// The first words of --version, before the version number.
inline constexpr char kVersionName[] = "linkprobe (Network Tester)";

}  // namespace vexil::probe::text
