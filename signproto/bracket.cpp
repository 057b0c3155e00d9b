#include "signproto/bracket.h"

#include <cstdint>

namespace vexil::signproto {

std::string toBracket(std::string_view raw) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(raw.size() * 2);
    for (char ch : raw) {
        const auto b = static_cast<std::uint8_t>(ch);
        if (b < 0x20 || b >= 0x80) {
            out += ']';
            out += static_cast<char>(static_cast<std::uint8_t>(b + 0x20));
        } else if (b <= 0x5C || (b >= 0x60 && b <= 0x7D)) {
            out += ch;
        } else {  // ']', '^', '_', '~', 0x7F
            out += '_';
            out += kDigits[b >> 4];
            out += kDigits[b & 0x0F];
        }
    }
    return out;
}

}  // namespace vexil::signproto
