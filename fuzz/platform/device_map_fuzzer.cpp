// The device map (the "Ports" section of ports.ini) of arbitrary bytes, read
// for every port name a program may ask for. A name it maps is an absolute
// path, or "cups:" and a queue name for a printer port, and never holds a
// line feed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "platform/folders.h"

using vexil::fuzz::check;

namespace {

const std::string& mapFile() {
    static const std::string file = [] {
        std::string path = (vexil::fuzz::scratchFolder() / "ports.ini").string();
        ::setenv("VEXIL_PORTS", path.c_str(), 1);
        return path;
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexil::fuzz::writeFile(mapFile(), vexil::fuzz::asText(data, size));
    static const char* const kNames[] = {"COM1", "com2", "COM9", "COM16", "COM17", "LPT1", "lpt3", "LPT4", "COM0", "X"};
    for (const char* name : kNames) {
        const auto device = vexil::folders::mapDevice(name);
        if (!device) continue;
        check(device->find('\n') == std::string::npos);
        const bool printer = (name[0] == 'L' || name[0] == 'l');
        if (device->starts_with("cups:")) {
            check(printer && device->size() > 5);
        } else {
            check(!device->empty() && (*device)[0] == '/');
        }
    }
    return 0;
}
