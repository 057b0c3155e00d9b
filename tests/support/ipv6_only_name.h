// A host name that resolves to the IPv6 loopback address ::1 and to nothing
// else, for tests of programs that look a name up (library
// vexil_test_support). Debian's hosts file has "ip6-localhost" for that;
// where the machine's does not (a container's own hosts file, say), a root
// test gets it all the same: the test process moves into a mount namespace
// of its own and lays a copy of the hosts file with that line over
// /etc/hosts, for itself and every program it starts from then on. The
// machine's file is not touched, and the copy is lifted again when the object
// goes. Needs a single-threaded process (the kernel refuses a new mount
// namespace to one thread of several).
#pragma once

#include <string>

#include "tests/support/files.h"

namespace vexil::test_support {

class Ipv6OnlyName {
public:
    static constexpr const char* kName = "ip6-localhost";

    Ipv6OnlyName();
    ~Ipv6OnlyName();
    Ipv6OnlyName(const Ipv6OnlyName&) = delete;
    Ipv6OnlyName& operator=(const Ipv6OnlyName&) = delete;

    /// kName resolves to ::1 only, as the machine has it or by the copy.
    bool ready() const { return whyNot_.empty(); }
    /// Why it does not (for the test's skip message); "" when it does.
    const std::string& whyNot() const { return whyNot_; }
    /// True when the name came from the copy laid over /etc/hosts.
    bool laidOver() const { return mounted_; }

    /// True when `name` resolves, and only to ::1.
    static bool resolvesToIpv6LoopbackOnly(const std::string& name);

private:
    TempDir dir_{"vexil-hosts"};
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace vexil::test_support
