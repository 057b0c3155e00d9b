// The three textual notations of sign packets and a byte-by-byte decoder.
//
// Job files and packets carry control bytes either as themselves (raw), as
// '_' and two hex digits (underscore notation, "_01" is SOH) or as ']' and
// the byte plus 0x20 (bracket notation, "]!" is SOH). The first byte of a
// packet tells which, and the notation applies to the whole payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vexil::signproto {

enum class Notation { Raw, Underscore, Bracket };

/// Notation of a payload from its first byte: '_' underscore, ']' bracket,
/// anything else (and an empty payload) raw.
Notation detectNotation(std::string_view payload);

/// Appends control byte `b` in notation `n`: raw b; "_" and two upper-case hex
/// digits; or "]" and b + 0x20 (modulo 256).
void appendControl(std::string& out, Notation n, std::uint8_t b);

/// Encodes raw bytes in notation `n` so that Decoder gives them back:
/// underscore notation writes bytes below 0x20 and '_' as "_hh"; bracket
/// notation writes bytes below 0x20 as "]c" and ']' and '_' as "_hh"; raw
/// copies. Printable text comes out unchanged.
std::string encode(std::string_view raw, Notation n);
/// encode() appended to `out`.
void appendEncoded(std::string& out, std::string_view raw, Notation n);

/// Reads a byte range one decoded byte at a time with the given notation (the
/// notation of the whole payload, which may differ from what the range's own
/// first byte would suggest). The decoder borrows the bytes: they must outlive
/// it. It never reads outside the range.
///
/// Rules: in underscore notation "_hh" (hex digits of either case) is one byte
/// and ']' is an ordinary character; in bracket notation "]c" is c - 0x20
/// (modulo 256) and "_hh" is also one byte; in raw form every byte stands for
/// itself. A '_' that is not followed by two hex digits, and a ']' at the very
/// end of the range, stand for themselves.
class Decoder {
public:
    Decoder() = default;
    Decoder(std::string_view bytes, Notation n) : bytes_(bytes), notation_(n) {}

    /// The next decoded byte, consumed; nullopt at the end of the range.
    std::optional<std::uint8_t> next() {
        if (atEnd()) return std::nullopt;
        // Every byte but '_' and ']' stands for itself in every notation.
        const auto b = static_cast<std::uint8_t>(bytes_[pos_]);
        if (notation_ == Notation::Raw || (b != '_' && b != ']')) {
            ++pos_;
            return b;
        }
        return nextEncoded();
    }
    /// The next decoded byte without consuming it; nullopt at the end.
    std::optional<std::uint8_t> peek() const;
    /// Number of encoded bytes that the next decoded byte occupies (0 at the end).
    std::size_t nextLength() const;

    bool atEnd() const { return pos_ >= bytes_.size(); }
    /// Offset, in the encoded range, of the next byte to be read.
    std::size_t position() const { return pos_; }
    /// Moves to an encoded offset (clamped to the end of the range). The offset
    /// should lie on the start of an encoded byte.
    void seek(std::size_t pos) { pos_ = pos < bytes_.size() ? pos : bytes_.size(); }
    /// The encoded bytes not read yet.
    std::string_view rest() const { return bytes_.substr(pos_); }
    std::string_view bytes() const { return bytes_; }
    Notation notation() const { return notation_; }

private:
    /// next() for a byte that may start an encoded form.
    std::uint8_t nextEncoded();

    std::string_view bytes_;
    Notation notation_ = Notation::Raw;
    std::size_t pos_ = 0;
};

/// Decodes a whole range with notation `n`.
std::string decode(std::string_view bytes, Notation n);
/// Decodes a whole payload with the notation of its first byte.
std::string decode(std::string_view payload);

/// The offset of the first byte of `bytes` that is one of `any` (taken as
/// they stand, not decoded), or bytes.size() when there is none.
std::size_t findAnyByte(std::string_view bytes, std::initializer_list<std::uint8_t> any);

/// Value of one hex digit (either case), or -1 for any other byte.
int hexValue(std::uint8_t c);

/// Reads a hex field of `digits` decoded bytes (1 to 8) from `d`. A byte that
/// is not a hex digit is consumed and counts as 0 (such a field has no defined
/// value on the wire). Returns nullopt, without consuming it, when the field
/// is cut short by the end of the range or by a byte at or below 0x04 (ETX,
/// EOT and below), which then stays the next byte of `d`.
std::optional<std::uint32_t> readHex(Decoder& d, int digits);

}  // namespace vexil::signproto
