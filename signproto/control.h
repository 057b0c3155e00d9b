// Control bytes of the sign packet format and the control codes that may
// stand inside a text (commands A and G).
//
// Everything here is a constant; nothing is owned. Packets are handled as
// byte strings: std::string holds a packet that this library builds (the
// caller owns it), std::string_view a packet that the caller lends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexil::signproto {

// Framing.
inline constexpr std::uint8_t kNul = 0x00;  ///< preamble filler
inline constexpr std::uint8_t kSoh = 0x01;  ///< start of packet header
inline constexpr std::uint8_t kStx = 0x02;  ///< start of one command
inline constexpr std::uint8_t kEtx = 0x03;  ///< end of a command followed by a checksum
inline constexpr std::uint8_t kEot = 0x04;  ///< end of packet

/// Type code that addresses signs of every type; the only one the suite makes.
inline constexpr char kAllTypes = 'Z';
/// Address "00" reaches every sign.
inline constexpr char kBroadcastAddress[] = "00";

/// Zero bytes sent ahead of the Communications Manager's own packets on some links.
inline constexpr std::size_t kPreambleLength = 20;

/// The 20-byte preamble (kPreambleLength zero bytes).
std::string preamble();

// Command codes (the byte after STX).
inline constexpr char kCmdText = 'A';          ///< label, text
inline constexpr char kCmdString = 'G';        ///< label, text
inline constexpr char kCmdPicture = 'I';       ///< label, picture with 2-digit dimensions
inline constexpr char kCmdNamedPicture = 'M';  ///< 9-byte name, picture with 4-digit dimensions
inline constexpr char kCmdSpecial = 'E';       ///< special function code, data
inline constexpr char kCmdReadSpecial = 'F';   ///< special function code to read

// Special-function codes (after E, or after F for kSfStatus).
inline constexpr char kSfTimeFormat = '\'';   ///< 'M' 24-hour, 'S' 12-hour
inline constexpr char kSfTimeOfDay = ' ';     ///< HHMM
inline constexpr char kSfDayOfWeek = '&';     ///< '1' (Sunday) to '7'
inline constexpr char kSfDate = ';';          ///< MMDDYY
inline constexpr char kSfMemoryConfig = '$';  ///< memory configuration entries
inline constexpr char kSfClearErrors = '4';   ///< no data
inline constexpr char kSfStatus = '*';        ///< read with F: error status register

// Control codes inside a text. Codes marked 0/1 take one byte: '1' on, any
// other byte off.
inline constexpr std::uint8_t kTxtDoubleHeight = 0x05;    ///< 0/1
inline constexpr std::uint8_t kTxtTrueDescenders = 0x06;  ///< 0/1
inline constexpr std::uint8_t kTxtFlash = 0x07;           ///< 0/1
inline constexpr std::uint8_t kTxtExtended = 0x08;        ///< see text.h
inline constexpr std::uint8_t kTxtNoHold = 0x09;          ///< speed 6
inline constexpr std::uint8_t kTxtDate = 0x0B;            ///< format byte
inline constexpr std::uint8_t kTxtNewPage = 0x0C;
inline constexpr std::uint8_t kTxtNewLine = 0x0D;
inline constexpr std::uint8_t kTxtHoldTime = 0x0F;    ///< 'T' hhh, or hh
inline constexpr std::uint8_t kTxtCallString = 0x10;  ///< label
inline constexpr std::uint8_t kTxtDoubleStrokeOff = 0x11;
inline constexpr std::uint8_t kTxtDoubleStrokeOn = 0x12;
inline constexpr std::uint8_t kTxtTime = 0x13;
inline constexpr std::uint8_t kTxtCallPicture = 0x14;  ///< label
inline constexpr std::uint8_t kTxtSpeed1 = 0x15;       ///< 0x15..0x19: speed 1..5
inline constexpr std::uint8_t kTxtSpeed5 = 0x19;
inline constexpr std::uint8_t kTxtFont = 0x1A;              ///< font code
inline constexpr std::uint8_t kTxtMode = 0x1B;              ///< position, mode [, special mode]
inline constexpr std::uint8_t kTxtColour = 0x1C;            ///< colour code
inline constexpr std::uint8_t kTxtAttribute = 0x1D;         ///< attribute code, 0/1
inline constexpr std::uint8_t kTxtFixedWidth = 0x1E;        ///< 0/1
inline constexpr std::uint8_t kTxtCallNamedPicture = 0x1F;  ///< kind, 9-byte name, 4 hex digits

// Pixel bytes of a picture.
inline constexpr std::uint8_t kPicRowEnd = 0x0D;  ///< CR ends a row
inline constexpr std::uint8_t kPicRun = 0x11;     ///< 0x11, two hex digits n, pixel: n+1 dots

}  // namespace vexil::signproto
