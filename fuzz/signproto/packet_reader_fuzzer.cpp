// libFuzzer target over the packet reader and the other parsers of the sign
// protocol library. Besides running them on arbitrary bytes (under ASan and
// UBSan), it checks properties that must hold for every input:
//   - views handed to the visitor lie inside the payload;
//   - a command's copy read again in the payload's notation gives the same
//     command;
//   - encode/decode and the pager bracket conversion give the input back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "signproto/bracket.h"
#include "signproto/header.h"
#include "signproto/memory_config.h"
#include "signproto/notation.h"
#include "signproto/reader.h"
#include "signproto/status.h"
#include "signproto/text.h"

namespace {

using namespace vexil::signproto;

void check(bool ok) {
    if (!ok) std::abort();
}

bool inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

std::string pictureKey(const Picture& p) {
    std::string s = std::to_string(p.height) + "x" + std::to_string(p.width);
    for (const auto& row : p.rows) {
        check(row.size() <= static_cast<std::size_t>(p.width));
        s += '/';
        for (std::uint8_t dot : row) {
            check(dot < 16);
            s += static_cast<char>('a' + dot);
        }
    }
    check(p.rows.size() <= static_cast<std::size_t>(p.height));
    return s;
}

// Collects every command as a key and walks each text the way an
// interpreter does, through the decoder and the 0x08 helper.
struct Collector : PacketVisitor {
    std::string_view payload;
    std::vector<std::string> keys;
    std::vector<std::string> copies;

    void onText(const TextCommand& c) override {
        check(inside(c.text, payload) && inside(c.command, payload));
        Decoder d(c.text, c.notation);
        std::string text;
        while (auto b = d.next()) {
            text += static_cast<char>(*b);
            if (*b == 0x08) {
                const Extended e = readExtended(d);
                text += static_cast<char>(e.kind);
            }
        }
        keys.push_back(std::string(1, c.code) + static_cast<char>(c.label) + text);
        copies.emplace_back(c.command);
    }
    void onPicture(const PictureCommand& c) override {
        check(inside(c.command, payload));
        keys.push_back(std::string(1, c.code) + static_cast<char>(c.label) + c.name + pictureKey(c.picture));
        copies.emplace_back(c.command);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Notation notation = detectNotation(input);

    Collector all;
    all.payload = input;
    readPacket(input, all);
    for (std::size_t i = 0; i < all.copies.size(); ++i) {
        Collector again;
        again.payload = all.copies[i];
        readPacket(all.copies[i], notation, again);
        check(again.keys.size() == 1 && again.keys[0] == all.keys[i]);
    }

    for (Notation n : {Notation::Raw, Notation::Underscore, Notation::Bracket}) {
        check(decode(encode(input, n), n) == input);
    }
    check(decode(toBracket(input), Notation::Bracket) == input);

    for (const AddressEntry& e : readAddressList(input)) (void)e.addressText();
    check(headerLength(input) <= input.size());
    (void)decodeStatus(input);

    if (const auto cfg = parseMemoryConfig(input)) {
        std::vector<TimeCodeChange> changes;
        for (std::size_t i = 0; i < cfg->entries.size(); ++i) {
            const MemoryEntry& e = cfg->entries[i];
            check(e.offset < input.size() && e.data.size() == 9);
            if (e.isText()) {
                check(e.startOffset + e.startLength <= input.size() && e.stopOffset + e.stopLength <= input.size());
                changes.push_back({i, "8F", "00"});
            }
        }
        check(cfg->endOffset <= input.size());
        const std::string out = rewriteTimeCodes(input, *cfg, changes);
        check(out.size() <= input.size() + 2 * changes.size() + 4);
    }
    return 0;
}
