#include "txhub/jobs/site_settings.h"

#include <climits>
#include <utility>
#include <vector>

#include "platform/cp1252.h"
#include "platform/number_text.h"
#include "txhub/jobs/link_kind.h"
#include "txhub/jobs/submission.h"

namespace vexil::txhub {

namespace {

// Names in any letter case, as the profile matches them.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (cp1252::toLower(static_cast<unsigned char>(a[i])) != cp1252::toLower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int toInt(long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

int positiveOr(int value, int def) { return value > 0 ? value : def; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The section as one read of the file saw it, its keys looked up as the
// profile's own reads look them up (names in any letter case, the first line
// of a key), so the dozen values of a site cost one read of locbook.ini.
class SectionValues {
public:
    SectionValues(const ProfileFile& file, std::string_view section) : entries_(file.entries(section)) {}

    /// As ProfileFile::getString with a buffer of kSiteValueBuffer bytes.
    std::string text(std::string_view key, std::string_view def) const {
        const std::string* v = find(key);
        std::string_view value = v ? std::string_view(*v) : def;
        return std::string(value.substr(0, kSiteValueBuffer - 1));
    }

    /// As ProfileFile::getInt.
    long number(std::string_view key, long def) const {
        const std::string* v = find(key);
        if (!v) return def;
        const IntegerForm form{.plusSign = true, .trailingText = true, .saturate = true};
        return parseInteger<long>(*v, form).value_or(def);
    }

private:
    const std::string* find(std::string_view key) const {
        for (const auto& [name, value] : entries_)
            if (equalsNoCase(name, key)) return &value;
        return nullptr;
    }

    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace

int portCodeFromName(std::string_view port) {
    for (int code = kFirstSerialPort + 1; code <= kLastPortCode; ++code)
        if (equalsNoCase(port, portCodeName(code))) return code;
    return kFirstSerialPort;
}

int dataBitsFromFormat(std::string_view dataFormat) { return !dataFormat.empty() && dataFormat[0] == '8' ? 8 : 7; }

char parityFromFormat(std::string_view dataFormat) {
    return dataFormat.size() > 1 && (dataFormat[1] == 'N' || dataFormat[1] == 'n') ? 'N' : 'E';
}

std::string decodeHeaderEscapes(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\\') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out.push_back('\\');
            i += 2;
            continue;
        }
        std::size_t digits = 0;
        while (digits < 3 && i + 1 + digits < text.size() && isDigit(text[i + 1 + digits])) ++digits;
        if (digits == 0) {
            // An unknown escape gives a zero byte; the next character is read as text.
            out.push_back('\0');
            ++i;
            continue;
        }
        int value = 0;
        for (std::size_t d = 0; d < digits; ++d) value = value * 10 + (text[i + 1 + d] - '0');
        if (value >= 256) {
            digits = 2;
            value /= 10;
        }
        out.push_back(static_cast<char>(static_cast<unsigned char>(value)));
        i += 1 + digits;
    }
    return out;
}

std::string replaceCapCode(std::string_view text, std::string_view capCode) {
    static constexpr std::string_view kCapCode = "[CAP CODE]";
    std::string out(text);
    if (auto at = out.find(kCapCode); at != std::string::npos) out.replace(at, kCapCode.size(), capCode);
    return out;
}

SiteSettings readSiteSettings(const ProfileFile& locbook, std::string_view profile) {
    SiteSettings s;
    const SectionValues values(locbook, profile);
    auto text = [&](std::string_view key, std::string_view def) { return values.text(key, def); };
    // A value that is no usable number (garbage, 0 baud, a packet of 0 bytes
    // that would never end a pager send) falls back to the default.
    s.baudRate = positiveOr(atoiField(text("Baud Rate", "9600")), 9600);
    s.packetDelay = atoiField(text("PacketDelay", "3"));
    if (s.packetDelay < 0) s.packetDelay = 3;
    s.packetSize = positiveOr(atoiField(text("PacketSize", "150")), 150);
    s.portCode = portCodeFromName(text("Port", "COM1"));
    const std::string dataFormat = text("Data Format", "7E2");
    s.dataBits = dataBitsFromFormat(dataFormat);
    s.parity = parityFromFormat(dataFormat);
    s.modem = toInt(values.number("Modem", 0));
    s.wireless = toInt(values.number("Wireless", 0));
    s.tcpip = toInt(values.number("TCPIP", 0));
    s.ipPort = toInt(values.number("IPPort", 3001));
    if (s.ipPort < 1 || s.ipPort > 65535) s.ipPort = 3001;
    if (s.wireless && !s.modem) {
        s.pagerHeader = decodeHeaderEscapes(text("Pager Header", ""));
        s.pagerTrailer = decodeHeaderEscapes(text("Pager Trailer", ""));
    }
    s.modemInitString = text("Modem Init String", "");
    s.carrierPhoneNumber = text("Carrier Phone Number", "");
    s.dialPrefix = text("Dial Prefix", "");
    return s;
}

}  // namespace vexil::txhub
