#include "vexilstr/control/string_update_packet.h"

#include "signproto/control.h"
#include "signproto/packet_writer.h"

namespace vexil::str {

StringUpdatePacket::StringUpdatePacket(std::string_view label, std::string_view text, std::int16_t address,
                                       std::int16_t colour, std::int16_t flash)
    : label_(label), text_(text.substr(0, kMaxTextBytes)), colour_(colour), flash_(flash) {
    // The address's low byte in two upper-case hexadecimal digits.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const unsigned byte = static_cast<unsigned>(address) & 0xFFu;
    address_ = {kDigits[byte >> 4], kDigits[byte & 0x0Fu]};
    auto digit = [](int v) { return static_cast<char>('0' + v); };
    std::string command;
    command.reserve(6 + text_.size());
    command += signproto::kCmdString;
    command += label_.empty() ? '\0' : label_.front();
    command += static_cast<char>(signproto::kTxtFlash);
    command += digit(flash_);
    command += static_cast<char>(signproto::kTxtColour);
    command += digit(colour_);
    command += text_;
    signproto::PacketWriter writer(signproto::Notation::Raw);
    writer.begin(signproto::kAllTypes, address_);
    writer.command(command);
    bytes_ = writer.finish();
}

}  // namespace vexil::str
