/*
 * Opens a raw pseudo-terminal pair whose sends give up instead of hanging, and keeps a temporary
 * port map file that VEXIL_PORTS points to. The map is rewritten in full on each change, and its
 * destructor puts the environment back before removing the folder.
 */
#include "sign_peers.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace vexil::test_peers {

namespace {

// Reads errno, so it must be called right after the failing call.
[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

} // namespace

Pty::Pty() {
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) fail("openpty");
    slavePath_ = name;
    // Raw on both sides: nothing echoed or translated before the engine sets
    // the line up itself.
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

Pty::~Pty() { hangUp(); }

void Pty::send(std::string_view bytes) const {
    std::size_t done = 0;
    int stalls = 0;
    while (done < bytes.size() && master_ >= 0) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            stalls = 0;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // Nobody reads the slave side: give up after a few seconds
            // rather than hang the peer.
            pollfd p{master_, POLLOUT, 0};
            // Only timeouts count as stalls, and progress resets them. The 51st in a row gives up,
            // after about 5.1 s of 100 ms waits.
            if (::poll(&p, 1, 100) == 0 && ++stalls > 50) return;
        } else {
            return; // the line is gone
        }
    }
}

// Setting both to -1 makes a second call harmless and makes later sends return at once.
void Pty::hangUp() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

PortMap::PortMap() {
    if (const char* old = std::getenv("VEXIL_PORTS")) {
        saved_ = old;
        hadSaved_ = true;
    }
    // mkdtemp writes the chosen name into this array, so it cannot be a constant.
    char pattern[] = "/tmp/vexil-peers-XXXXXX";
    if (!::mkdtemp(pattern)) fail("mkdtemp");
    folder_ = pattern;
    file_ = folder_ / "ports.ini";
    for (int i = 1; i <= 16; ++i) {
        const std::string name = "COM" + std::to_string(i);
        // These paths lie in the fresh folder and are not created, so opening an unmapped port
        // fails.
        entries_[name] = (folder_ / ("no-device-" + name)).string();
    }
    write();
    ::setenv("VEXIL_PORTS", file_.c_str(), 1);
}

PortMap::~PortMap() {
    if (hadSaved_)
        ::setenv("VEXIL_PORTS", saved_.c_str(), 1);
    else
        ::unsetenv("VEXIL_PORTS");
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

void PortMap::map(const std::string& name, const std::string& device) {
    entries_[name] = device;
    write();
}

// Truncating first means a remapped name leaves no earlier line behind.
void PortMap::write() const {
    std::ofstream out(file_, std::ios::trunc);
    out << "[Ports]\n";
    for (const auto& [name, device] : entries_) out << name << "=" << device << "\n";
}

} // namespace vexil::test_peers
