/*
 * Builds a packet in one output string while a running sum follows the raw bytes of the current
 * command. begin() or beginWithHeader() leaves the packet open for a command, command() adds bytes
 * to both, nextCommand() writes the sum out and restarts it, and finish() closes with EOT and
 * empties the writer. STX and ETX join the sum only when its digits are written.
 */
#include "signproto/packet_writer.h"

#include "signproto/control.h"

namespace vexil::signproto {

std::uint16_t checksum(std::string_view command) {
    std::uint32_t sum = kStx + kEtx;
    // The cast keeps bytes above 0x7F positive where char is signed. "E4" gives 0x45 + 0x34 + 5 =
    // 0x7E.
    for (char c : command) sum += static_cast<std::uint8_t>(c);
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

std::string checksumText(std::uint16_t sum) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(4, '0');
    // Fills from the right, lowest digit first: 0x7E ends as "007E".
    for (int i = 3; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kDigits[sum & 0x0F];
        sum = static_cast<std::uint16_t>(sum >> 4);
    }
    return out;
}

void PacketWriter::control(std::uint8_t b) {
    if (notation_ == Notation::Raw) out_ += static_cast<char>(b);
    else appendControl(out_, notation_, b);
}

void PacketWriter::begin(char type, std::string_view address, std::string_view extra) {
    control(kSoh);
    appendEncoded(out_, std::string_view(&type, 1), notation_);
    appendEncoded(out_, address, notation_);
    appendEncoded(out_, extra, notation_);
    control(kStx);
    sum_ = 0;
}

void PacketWriter::beginWithHeader(std::string_view encodedHeader) {
    out_ += encodedHeader;
    sum_ = 0;
}

void PacketWriter::command(std::string_view raw) {
    appendEncoded(out_, raw, notation_);
    for (char c : raw) sum_ += static_cast<std::uint8_t>(c);
}

void PacketWriter::nextCommand() {
    control(kEtx);
    out_ += checksumText(static_cast<std::uint16_t>((sum_ + kStx + kEtx) & 0xFFFF));
    control(kStx);
    sum_ = 0;
}

std::string PacketWriter::finish() {
    control(kEot);
    sum_ = 0;
    std::string packet;
    packet.swap(out_);
    return packet;
}

void PacketWriter::finish(std::string& packet) {
    control(kEot);
    sum_ = 0;
    packet.swap(out_);
    // After the swap this holds the caller's old bytes, which would otherwise lead the next
    // packet.
    out_.clear();
}

std::string writePacket(Notation n, char type, std::string_view address, const std::vector<std::string>& commands) {
    PacketWriter w(n);
    w.begin(type, address);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) w.nextCommand();
        w.command(commands[i]);
    }
    return w.finish();
}

}  // namespace vexil::signproto
