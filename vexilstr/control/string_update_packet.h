// StringUpdatePacket: the one packet the control sends, which writes a text
// into a string file of the sign:
//
//   SOH 'Z' <address "%02X"> STX 'G' <label byte> 0x07 <flash digit>
//   0x1C <colour digit> <text, 0-121 bytes as they are> EOT
//
// No leading zero bytes and no checksum (a packet of one command has
// none). Built in the raw notation by the protocol's packet writer; the
// control writes each call's packet into a buffer it keeps (write()), the
// class holds one packet with its parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexil::signproto {
class PacketWriter;
}

namespace vexil::str {

inline constexpr std::size_t kMaxTextBytes = 121;

class StringUpdatePacket {
public:
    /// `label` must not be empty (only its first byte is used); `text` is cut
    /// to kMaxTextBytes; `colour` 1-3 and `flash` 0-1 are written as one
    /// decimal digit each (the caller checks them); `address` 0-255.
    StringUpdatePacket(std::string_view label, std::string_view text, std::int16_t address, std::int16_t colour,
                       std::int16_t flash);

    const std::string& label() const { return label_; }
    const std::string& text() const { return text_; }
    const std::string& addressText() const { return address_; }
    std::int16_t colour() const { return colour_; }
    std::int16_t flash() const { return flash_; }
    const std::string& bytes() const { return bytes_; }

    /// The packet's bytes, as the constructor gives them, into `out` (its
    /// bytes replaced), written with `writer` (raw notation, empty): a writer
    /// and a buffer kept from call to call allocate nothing.
    static void write(signproto::PacketWriter& writer, std::string_view label, std::string_view text,
                      std::int16_t address, std::int16_t colour, std::int16_t flash, std::string& out);

private:
    std::string label_;
    std::string text_;
    std::string address_;
    std::int16_t colour_;
    std::int16_t flash_;
    std::string bytes_;
};

}  // namespace vexil::str
