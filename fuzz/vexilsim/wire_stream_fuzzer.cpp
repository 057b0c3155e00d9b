// libFuzzer target: the sign line's stream reader and the packet check over
// arbitrary bytes.
//
// The first byte picks how the stream is cut into reads (1 to 256 bytes a
// read) and the receiver's capacity (small, so overflows happen); the rest
// is the stream. Every packet handed out is checked: it fits the capacity,
// starts with a start of header and ends with an end of packet in its
// notation, and is then inspected as the sign does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vexilsim/core/wire_receiver.h"
#include "vexilsim/core/wire_sign.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

bool startsPacket(std::string_view p) {
    return (!p.empty() && p[0] == '\x01') || p.substr(0, 3) == "_01" || p.substr(0, 2) == "]!";
}

bool endsPacket(std::string_view p) {
    return (!p.empty() && p.back() == '\x04') || (p.size() >= 3 && p.substr(p.size() - 3) == "_04") ||
           (p.size() >= 2 && p.substr(p.size() - 2) == "]$");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t step = std::size_t{data[0]} + 1;
    const std::size_t capacity = 64 + (std::size_t{data[0]} & 0x0F) * 64;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t packets = 0;
    vexil::sim::WireReceiver receiver(
        [&](vexil::sim::WirePacket&& p) {
            ++packets;
            check(p.bytes.size() <= capacity);
            check(startsPacket(p.bytes));
            check(endsPacket(p.bytes));
            const auto seen = vexil::sim::inspectPacket(p.bytes, p.notation);
            for (const auto& s : seen.steps) check(s.a >= 0 && s.b >= 0 && s.c >= 0);
        },
        [] {}, capacity);
    for (std::size_t at = 0; at < stream.size(); at += step) {
        receiver.feed(stream.substr(at, step));
        // The packet being read, and at most the two bytes of a cut escape.
        check(receiver.buffered() <= capacity + 2);
    }
    check(packets <= stream.size());
    return 0;
}
