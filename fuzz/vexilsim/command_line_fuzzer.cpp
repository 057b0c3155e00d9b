// The command lines of vexilsim and vexilsim-render over arbitrary words
// (the input split at zero bytes): the wire options, the simulator's own
// flags from what they leave, the display those give, and the preview's
// options. The words left over are words of the command line; a display
// that comes out can be shown; a preview without an error has a payload and
// numbers in their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "vexilsim/core/command_line.h"
#include "vexilsim/core/wire_options.h"
#include "vexilsim/preview/preview_options.h"

using vexil::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexil::sim;
    const auto words = vexil::fuzz::splitWords(vexil::fuzz::asText(data, size));
    const auto views = vexil::fuzz::viewsOf(words);

    const WireOptions wire = parseWireOptions(views);
    check(wire.rest.size() <= views.size());
    if (wire.error.empty()) {
        check(wire.baud > 0);
        const CommandLine line = CommandLine::parse(wire.rest);
        const DisplayConfig d = line.display();
        check(d.columns >= 1 && d.columns <= 4096 && d.rows >= 1 && d.rows <= 4096);
        check(d.colours >= 1 && d.colours <= 8);
        (void)line.className();
        (void)startupDisplay(line, words.empty() ? std::string_view{} : std::string_view(words.back()));
    }

    const PreviewOptions preview = parsePreviewOptions(views);
    if (preview.error.empty() && !preview.help && !preview.version) {
        check(!preview.payloads.empty());
        check(preview.zoom >= 0 && preview.zoom <= kPreviewMaxZoom);
        check(preview.frames >= 1 && preview.frames <= kPreviewMaxFrames);
    }
    return 0;
}
