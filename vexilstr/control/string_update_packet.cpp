/*
 * Builds the bytes of one text update for a sign. The constructor keeps the parts, with the text
 * already cut, and passes them to the static write(), so a held packet and one written straight
 * into a caller's buffer get the same encoding. write() opens the packet with the address digits,
 * adds the command head and the text, and finish() fills the buffer.
 */
#include "vexilstr/control/string_update_packet.h"

#include <array>

#include "signproto/control.h"
#include "signproto/packet_writer.h"

namespace vexil::str {

namespace {

/// The address's low byte in two upper-case hexadecimal digits.
std::array<char, 2> addressDigits(std::int16_t address) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Masking keeps both table indexes within 0-15 even for a negative address: 26 gives "1A", -1
    // gives "FF".
    const unsigned byte = static_cast<unsigned>(address) & 0xFFu;
    return {kDigits[byte >> 4], kDigits[byte & 0x0Fu]};
}

}  // namespace

StringUpdatePacket::StringUpdatePacket(std::string_view label, std::string_view text, std::int16_t address,
                                       std::int16_t colour, std::int16_t flash)
    : label_(label), text_(text.substr(0, kMaxTextBytes)), colour_(colour), flash_(flash) {
    const std::array<char, 2> digits = addressDigits(address);
    address_.assign(digits.data(), digits.size());
    signproto::PacketWriter writer(signproto::Notation::Raw);
    write(writer, label_, text_, address, colour_, flash_, bytes_);
}

void StringUpdatePacket::write(signproto::PacketWriter& writer, std::string_view label, std::string_view text,
                               std::int16_t address, std::int16_t colour, std::int16_t flash, std::string& out) {
    // Right for 0-9 only; flash 1 becomes '1'.
    auto digit = [](int v) { return static_cast<char>('0' + v); };
    const std::array<char, 2> digits = addressDigits(address);
    const char head[] = {
        signproto::kCmdString, label.empty() ? '\0' : label.front(),     static_cast<char>(signproto::kTxtFlash),
        digit(flash),          static_cast<char>(signproto::kTxtColour), digit(colour)};
    writer.begin(signproto::kAllTypes, std::string_view(digits.data(), digits.size()));
    writer.command(std::string_view(head, sizeof head));
    // Cut here too, because write() can be called without the constructor.
    writer.command(text.substr(0, kMaxTextBytes));
    writer.finish(out);
}

}  // namespace vexil::str
