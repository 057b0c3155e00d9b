/*
 * Keeps the process-wide settings and the fallback event loop, and opens ports with them. Opening
 * reads the buffer sizes in force at that moment, then attaches the caller's loop to the port.
 * Failures are not returned separately: callers read them from the port's status and can turn the
 * code into operator text here.
 */
#include "ports/serial/serial_library.h"

#include <cerrno>
#include <string>

#include <unistd.h>

#include "platform/event_loop.h"
#include "platform/folders.h"
#include "platform/poll_loop.h"
#include "ports/serial/serial_posix_driver.h"

namespace vexil::ports::serial {

namespace {

struct LibrarySettings {
    int receiveSize = 1050;
    int transmitSize = 1050;
    long modemMode = 0;
    std::string expectedReply = "OK";
};

// A local static is built on first use, so the defaults are ready even if another file's static
// initializer calls in.
LibrarySettings& settings() {
    static LibrarySettings s;
    return s;
}

vexil::EventLoop& ownLoop() {
    static vexil::PollLoop loop;
    return loop;
}

}  // namespace

void setBufferSizes(int receive, int transmit) {
    settings().receiveSize = receive;
    settings().transmitSize = transmit;
}

int receiveBufferSize() { return settings().receiveSize; }
int transmitBufferSize() { return settings().transmitSize; }

SerialPort* openPort(int portIndex, long baud, char parity, int dataBits, int stopBits, vexil::EventLoop* loop) {
    SerialPort* port =
        openPosixPort(portIndex, baud, parity, dataBits, stopBits, settings().receiveSize, settings().transmitSize);
    // A null loop is accepted; eventLoop() then falls back to the library's own loop.
    port->setEventLoop(loop);
    return port;
}

SerialPort* openPortAnySpeed(int portIndex, long baud, char parity, int dataBits, int stopBits,
                             vexil::EventLoop* loop) {
    SerialPort* port = openPort(portIndex, baud, parity, dataBits, stopBits, loop);
    // openPort refuses the speeds past its own list before it touches the
    // line; such a port is open and takes the line here instead.
    if (port->status() != kInvalidBaud) return port;
    // Checked here because the conversion below would turn any value other than 2 into one stop
    // bit.
    if (stopBits != 1 && stopBits != 2) {
        port->setStatus(kInvalidStopBits);
        return port;
    }
    port->setLineSettings(LineSettings{baud, parity, dataBits, stopBits == 2 ? StopBits::Two : StopBits::One});
    return port;
}

std::string describePortFailure(int portIndex, int code) {
    const std::string name = "COM" + std::to_string(portIndex + 1);
    // An index without a device reads as an invalid port, whatever code was passed in.
    const auto device = vexil::folders::mapDevice(name);
    if (!device) return name + ": " + codeText(kInvalidPort);
    std::string cause = codeText(code);
    if (code == kPortInUse) {
        // Tested now, not at the time of the failed open. Only EACCES counts as denied; a device
        // that has since vanished gives another errno.
        const bool denied = ::access(device->c_str(), R_OK | W_OK) != 0 && errno == EACCES;
        // The cause names the device itself.
        if (std::string acted = openFailureCause(*device, denied ? EACCES : EBUSY); !acted.empty())
            return name + ": " + acted;
        // Reached when openFailureCause has nothing to add, for instance when the lock file names
        // this very process.
        cause = denied ? "access denied" : "in use by another program";
    }
    return name + " (" + *device + "): " + cause;
}

void setModemResponse(long ms, std::optional<std::string_view> expectedReply) {
    // The sign is flipped: 500 is stored as -500, a wait for the reply of up to 500 ms, and -200
    // as 200, a plain pause. Leaving out the reply keeps the previous one, while an empty one
    // replaces it.
    settings().modemMode = -ms;
    if (expectedReply) settings().expectedReply.assign(expectedReply->data(), expectedReply->size());
}

long modemResponseMode() { return settings().modemMode; }
const std::string& expectedModemReply() { return settings().expectedReply; }

vexil::EventLoop& defaultEventLoop() { return ownLoop(); }

vexil::EventLoop& SerialPort::eventLoop() const { return loop_ ? *loop_ : ownLoop(); }

}  // namespace vexil::ports::serial
