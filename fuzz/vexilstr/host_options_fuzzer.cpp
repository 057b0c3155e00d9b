// The command line of the vexilstr host over arbitrary words (the input
// split at zero bytes): a reading either fails with a reason or gives a
// colour of 1-3 and a text (unless it only saves).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "vexilstr/program/host_options.h"

using vexil::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto words = vexil::fuzz::splitWords(vexil::fuzz::asText(data, size));
    std::string error;
    const auto options = vexil::str::host::parseOptions(words, error);
    if (!options) {
        check(!error.empty());
        return 0;
    }
    check(options->text || options->save || error.empty());
    return 0;
}
