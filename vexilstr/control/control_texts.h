// The control's string table (ids 100-165) and its member DISPIDs: the
// texts that reach a host as error descriptions, and the page titles.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexil::str {

namespace text {
inline constexpr int kProjectName = 100;
inline constexpr int kGetConnectMode = 136;
inline constexpr int kPutConnectMode = 137;
inline constexpr int kBadConnectMode = 138;
inline constexpr int kGetNetworkAddress = 139;
inline constexpr int kPutNetworkAddress = 140;
inline constexpr int kGetNetworkPort = 141;
inline constexpr int kPutNetworkPort = 142;
inline constexpr int kGetSerialComPort = 143;
inline constexpr int kPutSerialComPort = 144;
inline constexpr int kGetSerialBaudRate = 145;
inline constexpr int kPutSerialBaudRate = 146;
inline constexpr int kGetSerialParity = 147;
inline constexpr int kPutSerialParity = 148;
inline constexpr int kGetSerialDataBits = 149;
inline constexpr int kPutSerialDataBits = 150;
inline constexpr int kGetSerialStopBits = 151;
inline constexpr int kPutSerialStopBits = 152;
inline constexpr int kGetSignAddress = 153;
inline constexpr int kPutSignAddress = 154;
inline constexpr int kInitializeFault = 155;
inline constexpr int kUpdateStringFault = 156;
inline constexpr int kBadUpdateArgument = 157;
inline constexpr int kNoSign = 158;
inline constexpr int kNoLink = 159;
inline constexpr int kBadComPort = 160;
inline constexpr int kBadBaudRate = 161;
inline constexpr int kBadParity = 162;
inline constexpr int kBadDataBits = 163;
inline constexpr int kBadStopBits = 164;
inline constexpr int kBadSignAddress = 165;
}  // namespace text

/// The text of a string-table id; "" for an id the table does not hold.
std::string_view controlText(int id);

/// DISPIDs of the control's members.
namespace dispid {
inline constexpr std::int32_t kEnabled = -514;
inline constexpr std::int32_t kInitialize = 1;
inline constexpr std::int32_t kUpdateString = 2;
inline constexpr std::int32_t kConnectMode = 3;
inline constexpr std::int32_t kNetworkAddress = 4;
inline constexpr std::int32_t kNetworkPort = 5;
inline constexpr std::int32_t kSerialComPort = 6;
inline constexpr std::int32_t kSerialBaudRate = 7;
inline constexpr std::int32_t kSerialParity = 8;
inline constexpr std::int32_t kSerialDataBits = 9;
inline constexpr std::int32_t kSerialStopBits = 10;
inline constexpr std::int32_t kSignAddress = 11;
}  // namespace dispid

}  // namespace vexil::str
