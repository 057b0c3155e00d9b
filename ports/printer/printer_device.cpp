/*
 * Writes one block to an existing device file and reports the outcome. The file is opened,
 * switched to blocking mode, written until all bytes are taken or an error ends the loop, and
 * closed on either way out.
 */
#include "ports/printer/printer_device.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "ports/common/pipe_signal_hold.h"

namespace vexil::ports {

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
        // ENXIO is what a pipe without a reader gives to this non-blocking open, hence its place
        // among the missing devices.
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
        // A write that returns 0 sets no errno, so EIO stands for it and the loop cannot spin.
        const int err = n < 0 ? errno : EIO;
        st.failure = OutputFailure::DeviceWrite;
        st.systemCode = err;
        st.detail = "printer device " + path + ": " + std::strerror(err);
        break;
    }
    // The file is closed in any case, but a close error is recorded only when no write error would
    // be overwritten.
    if (::close(fd) != 0 && st.ok()) {
        st.failure = OutputFailure::DeviceWrite;
        st.systemCode = errno;
        st.detail = "printer device " + path + ": " + std::strerror(st.systemCode);
    }
    return st;
}

}  // namespace vexil::ports
