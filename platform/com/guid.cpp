/*
 * Converts a GUID to braced text with upper-case hex digits and back. Parsing takes the
 * 38-character braced form or the bare 36 characters, in either letter case, and walks the text
 * once with a position that readHex and the dash check both advance; a wrong length or character
 * gives nullopt.
 */
#include <cstdio>

#include "platform/com/com_types.h"

namespace vexil::com {

std::string guidToString(const GUID& g) {
    // 32 digits, 4 dashes and 2 braces make 38 characters, plus the terminating null.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads `digits` hex digits at `pos`, advancing it.
bool readHex(std::string_view text, std::size_t& pos, int digits, std::uint32_t& out) {
    if (pos + static_cast<std::size_t>(digits) > text.size()) return false;
    out = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = hexDigit(text[pos++]);
        if (d < 0) return false;
        // "1F" gives 1, then 1 * 16 + 15 = 31. Callers ask for at most 8 digits, which just fills
        // 32 bits.
        out = out * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
}

}  // namespace

std::optional<GUID> guidFromString(std::string_view text) {
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return std::nullopt;
    GUID g{};
    std::size_t pos = 0;
    std::uint32_t v = 0;
    auto dash = [&] { return pos < text.size() && text[pos++] == '-'; };
    if (!readHex(text, pos, 8, v)) return std::nullopt;
    g.Data1 = v;
    if (!dash() || !readHex(text, pos, 4, v)) return std::nullopt;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!dash() || !readHex(text, pos, 4, v)) return std::nullopt;
    g.Data3 = static_cast<std::uint16_t>(v);
    if (!dash()) return std::nullopt;
    for (int i = 0; i < 8; ++i) {
        // Data4 is written as 2 bytes, a dash, then 6 bytes.
        if (i == 2 && !dash()) return std::nullopt;
        if (!readHex(text, pos, 2, v)) return std::nullopt;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    return g;
}

}  // namespace vexil::com
