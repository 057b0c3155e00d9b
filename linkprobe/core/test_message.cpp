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

namespace {

// The two packets of the test message: the memory configuration and the
// text of file A.
std::array<std::string, 2> testPackets(std::optional<int> address, std::string_view passNumber) {
    const std::string hh = address ? addressText(*address) : std::string(signproto::kBroadcastAddress);
    // One memory entry: label A, a text file, "U0100" (five bytes), start
    // time code FF and stop time code 00.
    std::string config = packet(hh, "04", "E$AAU0100FF00");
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
    return {std::move(config), packet(hh, "02", text)};
}

}  // namespace

std::array<std::string, 4> testMessage(std::optional<int> address, std::string_view passNumber) {
    const auto packets = testPackets(address, passNumber);
    const auto first = splitAtCommand(packets[0]);
    const auto second = splitAtCommand(packets[1]);
    return {first[0], first[1], second[0], second[1]};
}

namespace {

// An address's message up to its pass number: the two packets written out,
// less the second one's closing EOT. The packets are raw text without a
// checksum, so the pass number and the EOT complete it; this part is the
// same in every pass, made once (index 0 is broadcast).
const std::string& messageLead(std::optional<int> address) {
    static const std::array<std::string, kLastAddress + 1> leads = [] {
        std::array<std::string, kLastAddress + 1> all;
        for (int a = 0; a <= kLastAddress; ++a) {
            auto packets = testPackets(a == 0 ? std::nullopt : std::optional<int>(a), "");
            all[static_cast<std::size_t>(a)] = std::move(packets[0]) + packets[1];
            all[static_cast<std::size_t>(a)].pop_back();  // the EOT
        }
        return all;
    }();
    return leads[static_cast<std::size_t>(address.value_or(0))];
}

}  // namespace

std::string testMessageBytes(std::optional<int> address, std::string_view passNumber) {
    // The four writes are the two packets, each cut once.
    if (address && (*address < kFirstAddress || *address > kLastAddress)) {
        auto packets = testPackets(address, passNumber);
        return std::move(packets[0]) + packets[1];
    }
    const std::string& lead = messageLead(address);
    std::string bytes;
    bytes.reserve(lead.size() + passNumber.size() + 1);
    bytes += lead;
    bytes += passNumber;
    bytes += static_cast<char>(signproto::kEot);
    return bytes;
}

}  // namespace vexil::probe
