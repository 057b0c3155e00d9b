// A site's communication profile: one section of the Site Manager's
// locbook.ini, read with its defaults, and the rules that derive the port
// code, data bits, parity and pager header bytes from it.
#pragma once

#include <string>
#include <string_view>

#include "platform/profile.h"

namespace vexil::txhub {

/// Text values are read as into 100-byte buffers: 99 bytes at most.
inline constexpr std::size_t kSiteValueBuffer = 100;

struct SiteSettings {
    long baudRate = 9600;            ///< "Baud Rate" ("9600")
    int packetDelay = 3;             ///< "PacketDelay" ("3"): seconds between pager packets
    int packetSize = 150;            ///< "PacketSize" ("150"): bytes per pager packet
    int portCode = 1;                ///< from "Port" ("COM1"): 1-4 COM1-COM4, 5-7 LPT1-LPT3
    int dataBits = 7;                ///< from "Data Format" ("7E2")
    char parity = 'E';               ///< from "Data Format"
    int modem = 0;                   ///< "Modem" (0)
    int wireless = 0;                ///< "Wireless" (0): pager transmission
    int tcpip = 0;                   ///< "TCPIP" (0)
    int ipPort = 3001;               ///< "IPPort" (3001)
    std::string pagerHeader;         ///< "Pager Header", decoded; read only for wireless without modem
    std::string pagerTrailer;        ///< "Pager Trailer", likewise
    std::string modemInitString;     ///< "Modem Init String" ("")
    std::string carrierPhoneNumber;  ///< "Carrier Phone Number" ("")
    std::string dialPrefix;          ///< "Dial Prefix" ("")
};

/// Reads section `profile` of `locbook` in the keys' order. A missing file,
/// section or key gives the defaults; so does a baud rate or packet size that
/// is not a positive number, a negative packet delay or an IP port outside
/// 1-65535.
SiteSettings readSiteSettings(const ProfileFile& locbook, std::string_view profile);

/// The port code that a name gives (portCodeName backwards, in any letter
/// case): "COM2".."COM4" give 2-4, "LPT1".."LPT3" give 5-7;
/// every other name gives 1 (COM1).
int portCodeFromName(std::string_view port);
/// 8 when the first character of `dataFormat` is '8', else 7.
int dataBitsFromFormat(std::string_view dataFormat);
/// 'N' when the second character of `dataFormat` is 'N' or 'n', else 'E'.
char parityFromFormat(std::string_view dataFormat);

/// Decodes the escapes of a stored pager header or trailer: "\\" is one
/// backslash; a backslash and one to three decimal digits the byte of that
/// value (when three digits make 256 or more, only two are taken); a
/// backslash before anything else a zero byte. The result may hold zero bytes.
std::string decodeHeaderEscapes(std::string_view text);

/// Replaces the first "[CAP CODE]" in `text` by `capCode`.
std::string replaceCapCode(std::string_view text, std::string_view capCode);

}  // namespace vexil::txhub
