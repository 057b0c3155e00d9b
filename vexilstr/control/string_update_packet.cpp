#include "vexilstr/control/string_update_packet.h"

#include "signproto/control.h"

#include <cstdio>

namespace vexil::str {

StringUpdatePacket::StringUpdatePacket(std::string_view label, std::string_view text, std::int16_t address,
                                       std::int16_t colour, std::int16_t flash)
    : label_(label), text_(text.substr(0, kMaxTextBytes)), colour_(colour), flash_(flash) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(address) & 0xFFu);
    address_ = hex;
    auto digit = [](int v) { return static_cast<char>('0' + v); };
    bytes_.reserve(12 + text_.size());
    bytes_ += static_cast<char>(signproto::kSoh);
    bytes_ += signproto::kAllTypes;
    bytes_ += address_;
    bytes_ += static_cast<char>(signproto::kStx);
    bytes_ += signproto::kCmdString;
    bytes_ += label_.empty() ? '\0' : label_.front();
    bytes_ += static_cast<char>(signproto::kTxtFlash);
    bytes_ += digit(flash_);
    bytes_ += static_cast<char>(signproto::kTxtColour);
    bytes_ += digit(colour_);
    bytes_ += text_;
    bytes_ += static_cast<char>(signproto::kEot);
}

}  // namespace vexil::str
