/*
 * Performs one step of a wait on a port's event loop and turns the outcome into a library code,
 * leaving the caller to repeat it against a deadline computed once by deadlineAfter.
 */
#include "ports/serial/serial_wait.h"

#include <array>

#include <poll.h>

#include "platform/event_loop.h"
#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_library.h"

namespace vexil::ports::serial {

vexil::TickMs loopNow(const SerialPort& port) { return port.eventLoop().clock().ticks(); }

vexil::TickMs deadlineAfter(const SerialPort& port, long timeoutMs) {
    if (timeoutMs < 0) return kNoDeadline;
    return loopNow(port) + static_cast<vexil::TickMs>(timeoutMs);
}

int idleUntil(SerialPort& port, vexil::TickMs deadline, bool forInput) {
    vexil::EventLoop& loop = port.eventLoop();
    if (loop.quitting()) return kGeneralFailure;
    const int fd = forInput ? port.waitDescriptor() : -1;
    // Without a descriptor the loop can only sleep out the time.
    if (fd < 0) {
        loop.waitUntil(deadline);
        return loop.quitting() ? kGeneralFailure : kSuccess;
    }
    std::array<vexil::WaitFd, 1> wait{vexil::WaitFd{fd, POLLIN, 0}};
    const vexil::WaitStatus st = loop.waitUntil(deadline, wait);
    // Handlers run during the wait may have asked the loop to quit.
    if (loop.quitting()) return kGeneralFailure;
    if (st == vexil::WaitStatus::Ready && (wait[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        // A hung-up line stays "ready" for ever; without bytes to read it is gone.
        const int used = port.receiveUsed();
        if (used < 0) return used;
        if (used == 0) {
            port.setStatus(kNotPresent);
            return kNotPresent;
        }
    }
    // Success covers arrived bytes and a passed deadline alike, so the caller must check which it
    // was.
    return kSuccess;
}

}  // namespace vexil::ports::serial
