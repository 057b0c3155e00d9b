/*
 * Opens a pseudo-terminal pair, makes both ends raw, and moves bytes through the non-blocking
 * master with write, read and poll. The two descriptors are the state its methods share: hangUp()
 * closes them and sets them to -1, and the destructor takes the same path, so a second close does
 * nothing. After a hang-up send() ends by its policy, and received() returns an empty string.
 */
#include "tests/support/pty_pair.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace vexil::test_support {

namespace {

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// A FarEnd send gives up after this many slices in a row in which the line
// took nothing.
constexpr int kStallSliceMs = 100;
// The count has to pass 50, so the 51st empty slice ends the send, after about 5.1 s.
constexpr int kStallSlices = 50;

}  // namespace

PtyPair::PtyPair(SendPolicy policy) : policy_(policy) {
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) fail("openpty");
    slavePath_ = name;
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
    int stalls = 0;
    while (done < bytes.size()) {
        // After hangUp() the descriptor is -1 and the write fails with EBADF.
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            stalls = 0;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{master_, POLLOUT, 0};
            // A stall is counted only when poll timed out under FarEnd; a Strict send never gets
            // as far as the counter.
            if (::poll(&p, 1, kStallSliceMs) == 0 && policy_ == SendPolicy::FarEnd && ++stalls > kStallSlices) return;
        } else if (policy_ == SendPolicy::FarEnd) {
            return;  // the line is gone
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
        // A hang-up with bytes still buffered sets POLLIN too, so they are read before the loop
        // ends.
        if (::poll(&p, 1, wait) <= 0 || !(p.revents & POLLIN)) break;
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        wait = 50;  // the rest of a burst follows at once
    }
    return out;
}

void PtyPair::hangUp() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

}  // namespace vexil::test_support
