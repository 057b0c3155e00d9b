// The names in resubmit.ini (home folder), the record of the jobs that could
// not be sent: the file, its index and the keys of a job's section. The
// engine writes the records (txhub/engine/resubmit.h), the Error Log reads,
// resubmits and deletes them (error_log.h); both take the names from here.
//
//   [Resubmittals]      the index: "Resub1", "Resub2", ... consecutive from
//   Resub1=17           1, each the number of a failed job
//
//   [17]                one section per failed job, named by its number,
//   Site Name=...       with the keys below, written in this order
//   ...
//   Time Stamp=...
#pragma once

namespace vexil::txhub::resubmit {

inline constexpr const char* kFileName = "resubmit.ini";
inline constexpr const char* kIndexSection = "Resubmittals";
/// Index keys are this prefix and n in decimal, from 1.
inline constexpr const char* kIndexKeyPrefix = "Resub";

inline constexpr const char* kSiteName = "Site Name";
inline constexpr const char* kDriverName = "Driver Name";
inline constexpr const char* kPhoneNumber = "Phone Number";
inline constexpr const char* kPort = "Port";
inline constexpr const char* kBaudRate = "Baud Rate";
inline constexpr const char* kDataBits = "Data Bits";
inline constexpr const char* kParity = "Parity";  ///< the character code: 69 for E, 78 for N
inline constexpr const char* kNetwork = "Network";
inline constexpr const char* kWireless = "Wireless";
inline constexpr const char* kPacketSize = "Packet Size";
inline constexpr const char* kPacketDelay = "Packet Delay";
inline constexpr const char* kErrorCheck = "Error Check";
inline constexpr const char* kStartTime = "Start Time";
inline constexpr const char* kStopTime = "Stop Time";
inline constexpr const char* kModemInit = "Modem Init";
inline constexpr const char* kPagerHeader = "Pager Header";
inline constexpr const char* kPagerTrailer = "Pager Trailer";
inline constexpr const char* kCarrierPhoneNumber = "Carrier Phone Number";
inline constexpr const char* kDialPrefix = "Dial Prefix";
inline constexpr const char* kTcpip = "TCPIP";
inline constexpr const char* kIpPort = "IPPort";
inline constexpr const char* kIpAddress = "IPAddress";
inline constexpr const char* kTimeStamp = "Time Stamp";  ///< written last

}  // namespace vexil::txhub::resubmit
