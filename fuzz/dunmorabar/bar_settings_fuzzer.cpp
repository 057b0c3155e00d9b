// The launcher bar's VexilNET2.0.ini of arbitrary bytes: what the bar reads
// at start, saved as it closes, reads back as saved (the position and, when
// changed, the folders and the skin).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dunmorabar/core/bar_state.h"
#include "fuzz/support/fuzz_input.h"

using vexil::fuzz::check;

namespace {

// A value that a write stores and a read gives back unchanged: printable
// ASCII only (values with other bytes are left to the profile's own
// target), no blank at either end (a read drops those), and not wholly
// inside double quotes (a read takes those off).
bool storable(const std::string& v) {
    for (char c : v)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
    if (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t')) return false;
    return !(v.size() >= 2 && v.front() == '"' && v.back() == '"');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vexil::dunmorabar::BarState;
    const auto file = vexil::fuzz::scratchFolder() / "VexilNET2.0.ini";
    vexil::fuzz::writeFile(file, vexil::fuzz::asText(data, size));
    vexil::ProfileFile settings(file);

    BarState state = BarState::load(settings);
    state.pathsChanged = true;
    state.skinChanged = true;
    const vexil::dunmorabar::StoredPosition at{state.storedLeft.value_or(-15), state.storedTop.value_or(1440)};
    if (!state.save(settings, at)) return 0;
    const BarState again = BarState::load(settings);
    check(again.storedLeft == at.leftTwips && again.storedTop == at.topTwips);
    if (storable(state.installPath)) check(again.installPath == state.installPath);
    if (storable(state.paintPath)) check(again.paintPath == state.paintPath);
    if (storable(state.skinPath)) check(again.skinPath == state.skinPath);
    return 0;
}
