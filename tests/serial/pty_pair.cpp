/*
 * Gives serial tests a pseudo-terminal to act as a device, and a port map that tells the library
 * which device each COM port is. The test plays the far end through the master, while the slave's
 * path is what gets mapped or opened. DeviceMap keeps the map as a file in a temporary folder,
 * names it in VEXIL_PORTS for its own lifetime and rewrites it on each change.
 */
#include "pty_pair.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace serial_test {

namespace {

// Reads errno, so it must be called straight after the failing call.
[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

} // namespace

PtyPair::PtyPair() {
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) fail("openpty");
    slavePath_ = name;
    // Raw on both sides, so nothing is echoed or translated before the
    // library sets the line up itself.
    for (int fd : {master_, slave_}) {
        termios t{};
        if (::tcgetattr(fd, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        }
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair() { hangUp(); }

void PtyPair::send(std::string_view bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 1000);
        } else {
            fail("write to pty master");
        }
    }
}

std::string PtyPair::received(int graceMs) const {
    std::string out;
    int wait = graceMs;
    while (true) {
        pollfd p{master_, POLLIN, 0};
        // A quiet line, an error or a hang-up without data ends the collecting; whatever came
        // before is still returned.
        if (::poll(&p, 1, wait) <= 0 || !(p.revents & POLLIN)) break;
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        wait = 50; // the rest of a burst follows at once
    }
    return out;
}

void PtyPair::hangUp() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    // The -1 lets the destructor run after an explicit hangUp() without closing a descriptor
    // number that may be in use again.
    master_ = slave_ = -1;
}

DeviceMap::DeviceMap() {
    char pattern[] = "/tmp/vexil-serial-test-XXXXXX";
    if (!::mkdtemp(pattern)) fail("mkdtemp");
    folder_ = pattern;
    // Every port starts at a path that does not exist, so an unmapped one cannot reach a real
    // device.
    for (int i = 0; i < 16; ++i) entries_[i] = missing(i);
    write();
    ::setenv("VEXIL_PORTS", (folder_ / "ports.ini").c_str(), 1);
}

DeviceMap::~DeviceMap() {
    ::unsetenv("VEXIL_PORTS");
    // With an error code remove_all reports failure without throwing, as a destructor needs.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

void DeviceMap::map(int portIndex, const std::string& device) {
    entries_[portIndex] = device;
    write();
}

std::string DeviceMap::missing(int portIndex) const {
    return (folder_ / ("no-device-COM" + std::to_string(portIndex + 1))).string();
}

void DeviceMap::write() const {
    std::ofstream out(folder_ / "ports.ini", std::ios::trunc);
    out << "[Ports]\n";
    // Indexes count from 0 and names from 1: index 0 is written as COM1.
    for (const auto& [index, device] : entries_) out << "COM" << index + 1 << "=" << device << "\n";
}

} // namespace serial_test
