#include "linkprobe/core/test_message.h"

#include "signproto/control.h"
#include "signproto/packet_writer.h"

namespace vexil::probe {

namespace {

// The part of a packet up to and including its STX, and the rest: each goes
// out as a write of its own.
std::array<std::string, 2> splitAtCommand(const std::string& packet) {
    const std::size_t stx = packet.find(static_cast<char>(signproto::kStx));
    return {packet.substr(0, stx + 1), packet.substr(stx + 1)};
}

std::string packet(std::string_view address, std::string_view code, std::string_view command) {
    signproto::PacketWriter w(signproto::Notation::Raw);
    w.begin(signproto::kAllTypes, address, code);
    w.command(command);
    return w.finish();
}

}  // namespace

std::string addressText(int address) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[(address >> 4) & 0x0F], kDigits[address & 0x0F]};
}

std::array<std::string, 4> testMessage(std::optional<int> address, std::string_view passNumber) {
    const std::string hh = address ? addressText(*address) : std::string(signproto::kBroadcastAddress);
    // One memory entry: label A, a text file, "U0100" (five bytes), start
    // time code FF and stop time code 00.
    const std::string config = packet(hh, "04", "E$AAU0100FF00");
    // File A: a mode code (position ' ', mode 'b'), colour '1', font '3' and
    // no hold, then the text the operator reads.
    std::string text = "AA";
    text += static_cast<char>(signproto::kTxtMode);
    text += " b";
    text += static_cast<char>(signproto::kTxtColour);
    text += '1';
    text += static_cast<char>(signproto::kTxtFont);
    text += '3';
    text += static_cast<char>(signproto::kTxtNoHold);
    if (address) {
        text += "Sign Addr:";
        text += hh;
        text += " Msg:";
    } else {
        text += " Message:";
    }
    text += passNumber;
    const std::string message = packet(hh, "02", text);

    const auto first = splitAtCommand(config);
    const auto second = splitAtCommand(message);
    return {first[0], first[1], second[0], second[1]};
}

std::string testMessageBytes(std::optional<int> address, std::string_view passNumber) {
    const auto writes = testMessage(address, passNumber);
    std::string bytes;
    bytes.reserve(writes[0].size() + writes[1].size() + writes[2].size() + writes[3].size());
    for (const std::string& w : writes) bytes += w;
    return bytes;
}

}  // namespace vexil::probe
