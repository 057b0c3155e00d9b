#include "ports/printer/printer_device.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace vexil::ports {

namespace {

// Holds SIGPIPE back from this thread while a block is written: a device
// that is a pipe whose reader has gone gives EPIPE, which is reported,
// rather than a signal that ends the program. A SIGPIPE that the write
// raised is taken off again; one that was pending before stays.
class PipeSignalHold {
public:
    PipeSignalHold() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        wasPending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        held_ = ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
    }
    ~PipeSignalHold() {
        if (!held_) return;
        if (!wasPending_) {
            const timespec none{0, 0};
            while (::sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {}
        }
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    PipeSignalHold(const PipeSignalHold&) = delete;
    PipeSignalHold& operator=(const PipeSignalHold&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool wasPending_ = false;
    bool held_ = false;
};

}  // namespace

OutputStatus writeToDevice(const std::string& path, const std::uint8_t* bytes, std::size_t length) {
    OutputStatus st;
    // Opened without blocking, so that a device nobody serves (a pipe
    // without a reader) fails at once instead of hanging; written blocking.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (fd < 0) {
        const int err = errno;
        st.failure = (err == ENOENT || err == ENXIO || err == ENODEV) ? OutputFailure::DeviceMissing
                                                                      : OutputFailure::DeviceDenied;
        st.systemCode = err;
        st.detail = "printer device " + path + ": " + std::strerror(err);
        return st;
    }
    const PipeSignalHold pipeSignal;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const int err = n < 0 ? errno : EIO;
        st.failure = OutputFailure::DeviceWrite;
        st.systemCode = err;
        st.detail = "printer device " + path + ": " + std::strerror(err);
        break;
    }
    if (::close(fd) != 0 && st.ok()) {
        st.failure = OutputFailure::DeviceWrite;
        st.systemCode = errno;
        st.detail = "printer device " + path + ": " + std::strerror(st.systemCode);
    }
    return st;
}

}  // namespace vexil::ports
