#include "signproto/memory_config.h"

#include <algorithm>

#include "signproto/control.h"
#include "signproto/packet_writer.h"

namespace vexil::signproto {
namespace {

// Moves `d` just past the "E$" of the first memory-configuration command.
bool findMemoryCommand(Decoder& d, std::size_t& commandOffset) {
    while (!d.atEnd()) {
        if (d.next() != kStx) continue;
        const std::size_t at = d.position();
        if (d.peek() != kCmdSpecial) continue;
        d.next();
        if (d.peek() != kSfMemoryConfig) {
            d.seek(at);
            d.next();  // the code byte, as the reader does
            continue;
        }
        d.next();
        commandOffset = at;
        return true;
    }
    return false;
}

// Reads one entry; false when the data or a control byte cuts it short.
bool readEntry(std::string_view packet, Decoder& d, MemoryEntry& e) {
    e.offset = d.position();
    std::size_t pos[kMemoryEntryLength + 1] = {};
    std::string bytes;
    for (std::size_t i = 0; i < kMemoryEntryLength; ++i) {
        pos[i] = d.position();
        const auto b = d.peek();
        if (!b || *b <= kEot) return false;
        d.next();
        bytes += static_cast<char>(*b);
    }
    pos[kMemoryEntryLength] = d.position();
    (void)packet;
    e.label = bytes[0];
    e.type = bytes[1];
    e.data = bytes.substr(2);
    e.startOffset = pos[7];
    e.startLength = pos[9] - pos[7];
    e.stopOffset = pos[9];
    e.stopLength = pos[11] - pos[9];
    return true;
}

std::uint32_t byteSum(std::string_view s) {
    std::uint32_t sum = 0;
    for (char c : s) sum += static_cast<std::uint8_t>(c);
    return sum;
}

}  // namespace

std::optional<MemoryConfig> parseMemoryConfig(std::string_view packet) {
    MemoryConfig cfg;
    cfg.notation = detectNotation(packet);
    Decoder d(packet, cfg.notation);
    if (!findMemoryCommand(d, cfg.commandOffset)) return std::nullopt;

    cfg.endOffset = packet.size();
    for (;;) {
        const std::size_t at = d.position();
        const auto b = d.peek();
        if (!b || packet[at] == ']' || *b == kEtx || *b == kEot) {
            cfg.endOffset = at;
            break;
        }
        MemoryEntry e;
        if (!readEntry(packet, d, e)) {
            cfg.endOffset = d.position();
            break;
        }
        cfg.entries.push_back(std::move(e));
    }

    d.seek(cfg.endOffset);
    if (d.peek() == kEtx) {
        d.next();
        cfg.checksumOffset = d.position();
        bool valid = true;
        std::uint32_t value = 0;
        int digits = 0;
        for (; digits < 4; ++digits) {
            const auto c = d.peek();
            if (!c || *c <= kEot) break;
            d.next();
            const int v = hexValue(*c);
            if (v < 0) valid = false;
            value = value * 16 + static_cast<std::uint32_t>(v < 0 ? 0 : v);
        }
        if (digits == 4) {
            cfg.hasChecksum = true;
            cfg.checksumLength = d.position() - cfg.checksumOffset;
            cfg.checksumValid = valid;
            cfg.checksum = static_cast<std::uint16_t>(value);
        }
    }
    return cfg;
}

std::string rewriteTimeCodes(std::string_view packet, const MemoryConfig& config,
                             const std::vector<TimeCodeChange>& changes) {
    struct Edit {
        std::size_t offset, length;
        std::string text;
    };
    // The last change for a code wins.
    std::vector<std::string> start(config.entries.size()), stop(config.entries.size());
    for (const TimeCodeChange& c : changes) {
        if (c.entry >= config.entries.size() || !config.entries[c.entry].isText()) continue;
        if (c.start.size() == 2) start[c.entry] = c.start;
        if (c.stop.size() == 2) stop[c.entry] = c.stop;
    }

    std::vector<Edit> edits;
    std::int64_t delta = 0;
    for (std::size_t i = 0; i < config.entries.size(); ++i) {
        const MemoryEntry& e = config.entries[i];
        if (!start[i].empty()) {
            delta += std::int64_t{byteSum(start[i])} - byteSum(e.startCode());
            edits.push_back({e.startOffset, e.startLength, start[i]});
        }
        if (!stop[i].empty()) {
            delta += std::int64_t{byteSum(stop[i])} - byteSum(e.stopCode());
            edits.push_back({e.stopOffset, e.stopLength, stop[i]});
        }
    }
    if (config.hasChecksum) {
        std::uint32_t sum = config.checksum;
        if (!config.checksumValid) {
            const std::size_t from = std::min(config.commandOffset, packet.size());
            const std::size_t to = std::clamp(config.endOffset, from, packet.size());
            sum = checksum(decode(packet.substr(from, to - from), config.notation));
        }
        const auto fixed = static_cast<std::uint16_t>((static_cast<std::int64_t>(sum) + delta) & 0xFFFF);
        edits.push_back({config.checksumOffset, config.checksumLength, checksumText(fixed)});
    }

    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.offset < b.offset; });
    std::string out;
    out.reserve(packet.size());
    std::size_t at = 0;
    for (const Edit& e : edits) {
        if (e.offset < at || e.offset + e.length > packet.size()) continue;
        out.append(packet.substr(at, e.offset - at));
        out += e.text;
        at = e.offset + e.length;
    }
    out.append(packet.substr(at));
    return out;
}

}  // namespace vexil::signproto
