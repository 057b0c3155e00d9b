#include "signproto/notation.h"

#include <cstring>

#include "signproto/control.h"

namespace vexil::signproto {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::uint8_t byteAt(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

void appendHex(std::string& out, std::uint8_t b) {
    out += '_';
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
}

// Decodes the byte that starts at `pos` (pos < s.size()); sets `len` to the
// number of encoded bytes it takes.
std::uint8_t decodeAt(std::string_view s, Notation n, std::size_t pos, std::size_t& len) {
    const std::uint8_t b = byteAt(s, pos);
    len = 1;
    if (n == Notation::Raw) return b;
    if (b == '_' && pos + 2 < s.size()) {
        const int hi = hexValue(byteAt(s, pos + 1));
        const int lo = hexValue(byteAt(s, pos + 2));
        if (hi >= 0 && lo >= 0) {
            len = 3;
            return static_cast<std::uint8_t>(hi * 16 + lo);
        }
    }
    if (n == Notation::Bracket && b == ']' && pos + 1 < s.size()) {
        len = 2;
        return static_cast<std::uint8_t>(byteAt(s, pos + 1) - 0x20);
    }
    return b;
}

}  // namespace

Notation detectNotation(std::string_view payload) {
    if (payload.empty()) return Notation::Raw;
    if (payload.front() == '_') return Notation::Underscore;
    if (payload.front() == ']') return Notation::Bracket;
    return Notation::Raw;
}

void appendControl(std::string& out, Notation n, std::uint8_t b) {
    switch (n) {
    case Notation::Raw: out += static_cast<char>(b); break;
    case Notation::Underscore: appendHex(out, b); break;
    case Notation::Bracket:
        out += ']';
        out += static_cast<char>(static_cast<std::uint8_t>(b + 0x20));
        break;
    }
}

std::string encode(std::string_view raw, Notation n) {
    std::string out;
    appendEncoded(out, raw, n);
    return out;
}

void appendEncoded(std::string& out, std::string_view raw, Notation n) {
    if (n == Notation::Raw) {
        out += raw;
        return;
    }
    out.reserve(out.size() + raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::uint8_t b = byteAt(raw, i);
        if (b < 0x20) {
            appendControl(out, n, b);
        } else if (b == '_' || (n == Notation::Bracket && b == ']')) {
            appendHex(out, b);
        } else {
            out += static_cast<char>(b);
        }
    }
}

std::uint8_t Decoder::nextEncoded() {
    std::size_t len = 0;
    const std::uint8_t b = decodeAt(bytes_, notation_, pos_, len);
    pos_ += len;
    return b;
}

std::optional<std::uint8_t> Decoder::peek() const {
    if (atEnd()) return std::nullopt;
    std::size_t len = 0;
    return decodeAt(bytes_, notation_, pos_, len);
}

std::size_t Decoder::nextLength() const {
    if (atEnd()) return 0;
    std::size_t len = 0;
    decodeAt(bytes_, notation_, pos_, len);
    return len;
}

std::string decode(std::string_view bytes, Notation n) {
    std::string out;
    out.reserve(bytes.size());
    Decoder d(bytes, n);
    while (auto b = d.next()) out += static_cast<char>(*b);
    return out;
}

std::string decode(std::string_view payload) { return decode(payload, detectNotation(payload)); }

std::size_t findAnyByte(std::string_view bytes, std::initializer_list<std::uint8_t> any) {
    // One memchr per byte, each over what is left before the earliest found.
    std::size_t first = bytes.size();
    for (const std::uint8_t b : any)
        if (const void* at = std::memchr(bytes.data(), b, first))
            first = static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data());
    return first;
}

int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::uint32_t> readHex(Decoder& d, int digits) {
    std::uint32_t value = 0;
    for (int i = 0; i < digits && i < 8; ++i) {
        const auto b = d.peek();
        if (!b || *b <= kEot) return std::nullopt;
        d.next();
        const int v = hexValue(*b);
        value = value * 16 + static_cast<std::uint32_t>(v < 0 ? 0 : v);
    }
    return value;
}

}  // namespace vexil::signproto
