#include "signproto/packet_scanner.h"

#include <cstdint>
#include <optional>

#include "signproto/control.h"

namespace vexil::signproto {

namespace {

/// Reads the four checksum digits after an ETX and compares them with
/// either sum. True when they match or when the packet ends right there.
bool checksumHolds(Decoder& d, std::uint32_t decodedSum, std::uint32_t writtenSum) {
    const auto next = d.peek();
    if (!next || *next == kEot) return true;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const auto b = d.peek();
        if (!b || *b == kStx || *b == kEot) return false;
        d.next();
        const int v = hexValue(*b);
        if (v < 0) return false;
        value = value * 16 + static_cast<std::uint32_t>(v);
    }
    return value == (decodedSum & 0xFFFF) || value == (writtenSum & 0xFFFF);
}

}  // namespace

void scanPacket(std::string_view packet, Notation notation,
                const std::function<void(const ScannedCommand&)>& onCommand) {
    Decoder d(packet, notation);
    // Everything up to the first STX is the header.
    while (!d.atEnd() && d.next() != kStx) {}
    bool inCommand = !d.atEnd();
    ScannedCommand cmd;
    while (inCommand) {
        // At the byte after an STX: the command runs to its ETX, its EOT or
        // the next STX.
        const std::size_t start = d.position();
        cmd.body.clear();
        cmd.checksumHolds = true;
        std::uint32_t decodedSum = kStx;
        std::optional<std::uint8_t> end;
        std::size_t endAt = packet.size();
        while (!d.atEnd()) {
            if (notation == Notation::Raw) {
                // Raw bytes stand for themselves: a run without an end in one go.
                const std::string_view rest = d.rest();
                const std::string_view run = rest.substr(0, findAnyByte(rest, {kStx, kEtx, kEot}));
                if (!run.empty()) {
                    cmd.body.append(run);
                    for (const char c : run) decodedSum += static_cast<std::uint8_t>(c);
                    d.seek(d.position() + run.size());
                    continue;
                }
            }
            const std::size_t at = d.position();
            const auto b = d.next();
            if (*b == kEtx || *b == kEot || *b == kStx) {
                end = b;
                endAt = at;
                break;
            }
            cmd.body += static_cast<char>(*b);
            decodedSum += *b;
        }
        inCommand = false;
        if (!end || *end == kEot) {
            onCommand(cmd);
            break;
        }
        if (*end == kStx) {
            onCommand(cmd);
            inCommand = true;
            continue;
        }
        std::uint32_t writtenSum = kStx + kEtx;
        for (std::size_t i = start; i < endAt; ++i) writtenSum += static_cast<std::uint8_t>(packet[i]);
        cmd.checksumHolds = checksumHolds(d, decodedSum + kEtx, writtenSum);
        onCommand(cmd);
        // On to the next command's STX; whatever else stands there is passed over.
        while (!d.atEnd()) {
            const auto b = d.next();
            if (*b == kStx) {
                inCommand = true;
                break;
            }
            if (*b == kEot) break;
        }
    }
}

}  // namespace vexil::signproto
