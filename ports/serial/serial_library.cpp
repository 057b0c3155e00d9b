#include "ports/serial/serial_library.h"

#include "platform/event_loop.h"
#include "platform/poll_loop.h"
#include "ports/serial/serial_posix_driver.h"

#include <string>

namespace vexil::ports::serial {

namespace {

struct LibrarySettings {
    int receiveSize = 1050;
    int transmitSize = 1050;
    long modemMode = 0;
    std::string expectedReply = "OK";
};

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
    port->setEventLoop(loop);
    return port;
}

void setModemResponse(long ms, std::optional<std::string_view> expectedReply) {
    settings().modemMode = -ms;
    if (expectedReply) settings().expectedReply.assign(expectedReply->data(), expectedReply->size());
}

long modemResponseMode() { return settings().modemMode; }
const std::string& expectedModemReply() { return settings().expectedReply; }

vexil::EventLoop& defaultEventLoop() { return ownLoop(); }

vexil::EventLoop& SerialPort::eventLoop() const { return loop_ ? *loop_ : ownLoop(); }

}  // namespace vexil::ports::serial
