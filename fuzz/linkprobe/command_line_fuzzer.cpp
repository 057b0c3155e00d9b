// The tester's command line over arbitrary words (the input split at zero
// bytes): an error comes with its reason; a run without a window has a
// serial port to check or a host to reach, and serial settings the window's
// list holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/fuzz_input.h"
#include "linkprobe/program/command_line.h"

using vexil::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vexil::probe::CommandLine;
    const auto words = vexil::fuzz::splitWords(vexil::fuzz::asText(data, size));
    const CommandLine c = vexil::probe::parseCommandLine(vexil::fuzz::viewsOf(words));
    check((c.run == CommandLine::Run::Error) == !c.error.empty());
    if (c.run == CommandLine::Run::Headless) {
        if (c.setup.mode == vexil::probe::Mode::Serial) {
            check(!c.setup.ports.empty());
            for (int p : c.setup.ports) check(p >= 0);
            check(!c.setup.settingsText.empty());
        } else {
            check(!c.setup.host.empty());
        }
    }
    if (c.passes) check(*c.passes > 0 || c.run != CommandLine::Run::Headless);
    return 0;
}
