// The registry file of arbitrary bytes, registered into and unregistered
// from as the library does. A registration that succeeds leaves every value
// of its scripts readable as written; an unregistration that succeeds leaves
// none of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "platform/profile.h"
#include "vexilstr/registration.h"

using vexil::fuzz::check;

namespace {

constexpr const char* kModule = "/usr/lib/vexil/libvexilstr.so";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = vexil::fuzz::scratchFolder() / "registry.ini";
    vexil::fuzz::writeFile(file, vexil::fuzz::asText(data, size));
    static const auto scripts = vexil::str::registrationScripts(kModule);
    const vexil::ProfileFile registry(file);

    if (!vexil::str::registerServer(file, kModule)) return 0;
    for (const auto& s : scripts)
        for (const auto& v : s.values) check(registry.getString(v.key, v.name, "\x01") == v.value);

    if (!vexil::str::unregisterServer(file, kModule)) return 0;
    for (const auto& s : scripts)
        for (const auto& v : s.values) check(!registry.hasKey(v.key, v.name));
    return 0;
}
