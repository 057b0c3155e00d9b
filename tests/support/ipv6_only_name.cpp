/*
 * Makes one host name resolve to ::1 alone: it changes nothing when the name already does, and
 * otherwise bind-mounts an edited hosts file inside a private mount namespace. The constructor
 * goes step by step, and the first failure leaves its reason in whyNot_ and ends the attempt. The
 * destructor body lifts the mount before dir_, a member, removes the folder that holds the copy.
 */
#include "tests/support/ipv6_only_name.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexil::test_support {

namespace {

constexpr const char* kHosts = "/etc/hosts";

/// The machine's hosts file without any line that names `name`, and a line
/// that gives it ::1 alone.
std::string hostsWithIpv6Name(const std::string& name) {
    std::istringstream machine(readFile(kHosts).value_or(""));
    std::string out;
    for (std::string line; std::getline(machine, line);) {
        // Text after # is cut off before the words are compared, so a line that has the name just
        // in its comment is kept. Without a #, find gives npos and the whole line is taken.
        std::istringstream words(line.substr(0, line.find('#')));
        bool names = false;
        for (std::string word; words >> word;) names = names || word == name;
        if (!names) out += line + "\n";
    }
    return out + "::1 " + name + "\n";
}

}  // namespace

bool Ipv6OnlyName::resolvesToIpv6LoopbackOnly(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return false;
    bool only = found != nullptr;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next)
        only = only && a->ai_family == AF_INET6 &&
               IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr);
    ::freeaddrinfo(found);
    return only;
}

Ipv6OnlyName::Ipv6OnlyName() {
    if (resolvesToIpv6LoopbackOnly(kName)) return;
    const std::string missing = std::string(kName) + " does not resolve to ::1 alone on this machine";
    if (::geteuid() != 0) {
        whyNot_ = missing + ", and only root may lay a hosts file of the test's own over " + kHosts;
        return;
    }
    const auto copy = dir_ / "hosts";
    writeFile(copy, hostsWithIpv6Name(kName));
    // A new namespace inherits the propagation of its mounts: where / is shared, the bind mount
    // below would show up outside too unless the whole tree is made private first.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        whyNot_ = missing + ", and no mount namespace of the test's own: " + std::strerror(errno);
        return;
    }
    if (::mount(copy.c_str(), kHosts, nullptr, MS_BIND, nullptr) != 0) {
        whyNot_ = missing + ", and a copy cannot be laid over " + kHosts + ": " + std::strerror(errno);
        return;
    }
    // Set before the last check, so the destructor unmounts the copy even when the name still does
    // not resolve.
    mounted_ = true;
    if (!resolvesToIpv6LoopbackOnly(kName))
        whyNot_ =
            missing + ", not even with a hosts file that says so (the name service does not read " + kHosts + " first)";
}

Ipv6OnlyName::~Ipv6OnlyName() {
    if (mounted_) ::umount2(kHosts, MNT_DETACH);
}

}  // namespace vexil::test_support
