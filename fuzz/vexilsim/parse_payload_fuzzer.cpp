// libFuzzer target: SignDisplay::parsePayload over arbitrary bytes.
//
// The first byte picks the display (size, colours, masks) so that every
// capability path of the text compiler is reached; the rest is the payload.
// After parsing, everything the renderer would read is walked, the display
// is rebuilt for another display and the payload added once more.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vexilsim/model/sign_display.h"

namespace {

vexil::sim::DisplayConfig displayFor(std::uint8_t pick) {
    static constexpr int kRows[] = {8, 13, 16, 24, 32, 7, 480, 1};
    static constexpr int kColours[] = {1, 3, 8, 2};
    vexil::sim::DisplayConfig d = vexil::sim::defaultDisplayConfig();
    d.rows = kRows[pick & 7];
    d.colours = kColours[(pick >> 3) & 3];
    d.modeMask = (pick & 0x20) ? 0x7FFF : 0x0015;
    d.featureMask = (pick & 0x40) ? 0x7FFF : 0x03FB;
    d.fontMask = (pick & 0x80) ? 0x7F : 0x0C;
    return d;
}

std::size_t touchPicture(const vexil::sim::SignDisplay& d, std::uint16_t id) {
    auto p = d.picture(id);
    if (!p) return 0;
    std::size_t sum = p->dot(p->width() - 1, p->height() - 1);
    for (int y = 0; y < p->storedRows(); ++y) sum += p->row(y).back();
    return sum;
}

// Reads what a renderer reads: the first text file, and every string and
// picture that the stored text files call.
std::size_t walk(const vexil::sim::SignDisplay& d) {
    using vexil::sim::StreamOp;
    std::size_t sum = d.firstTextFile()->size();
    for (std::uint8_t label : d.textLabels()) {
        for (vexil::sim::StreamWord w : d.textFile(label)->words()) {
            if (vexil::sim::opOf(w) == StreamOp::Picture) sum += touchPicture(d, vexil::sim::argOf(w));
            if (vexil::sim::opOf(w) != StreamOp::CallString) continue;
            for (vexil::sim::StreamWord s : d.stringForInsertion(static_cast<std::uint8_t>(vexil::sim::argOf(w)))) {
                if (vexil::sim::opOf(s) == StreamOp::Picture) sum += touchPicture(d, vexil::sim::argOf(s));
            }
        }
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view payload(reinterpret_cast<const char*>(data + 1), size - 1);
    vexil::sim::SignDisplay d(displayFor(data[0]));
    d.parsePayload(payload);
    volatile std::size_t sink = walk(d);
    d.rebuild(displayFor(static_cast<std::uint8_t>(~data[0])));
    d.parsePayload(payload);
    sink = sink + walk(d);
    d.clearAll();
    (void)sink;
    return 0;
}
