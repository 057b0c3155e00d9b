/*
 * Keeps the open ports in a singly linked list and supplies the table of answers for a port
 * without a driver. create() puts a port at the head of the list, a driver may then swap in its
 * own table, and close() runs through that table and ends in destroy(), which unlinks and frees.
 * closeAll() repeats this from the head at process exit. One static port outside the list stands
 * in when memory runs out.
 */
#include "ports/serial/serial_port.h"

#include <cstdlib>
#include <new>

#include "ports/serial/serial_codes.h"

namespace vexil::ports::serial {

namespace {

// The list of open ports, newest first. Only the event loop's thread touches it.
SerialPort* gOpenPorts = nullptr;
bool gExitHandlerRegistered = false;

int notSupported(SerialPort& port) {
    port.setStatus(kNotSupported);
    return kNotSupported;
}

void closeAllAtExit() { SerialPort::closeAll(); }

}  // namespace

// A port whose open failed before the driver set its table still answers from here, so a later
// read replaces the open's status with kNotSupported.
int SerialPortOps::readChar(SerialPort& port) const { return notSupported(port); }
int SerialPortOps::writeChar(SerialPort& port, std::uint8_t) const { return notSupported(port); }

// Closing the fallback port also returns kSuccess, since destroy() leaves that object alone.
int SerialPortOps::close(SerialPort* port) const {
    SerialPort::destroy(port);
    return kSuccess;
}

int SerialPortOps::setLine(SerialPort& port, long, char, int, int) const { return notSupported(port); }
int SerialPortOps::setLineSettings(SerialPort& port, const LineSettings&) const { return notSupported(port); }
int SerialPortOps::setXonXoff(SerialPort& port, bool) const { return notSupported(port); }
int SerialPortOps::setRtsCts(SerialPort& port, bool) const { return notSupported(port); }
int SerialPortOps::setDtrDsr(SerialPort& port, bool) const { return notSupported(port); }
int SerialPortOps::setDtr(SerialPort& port, bool) const { return notSupported(port); }
int SerialPortOps::setRts(SerialPort& port, bool) const { return notSupported(port); }
int SerialPortOps::transmitFree(SerialPort& port) const { return notSupported(port); }
int SerialPortOps::transmitUsed(SerialPort& port) const { return notSupported(port); }
int SerialPortOps::receiveFree(SerialPort& port) const { return notSupported(port); }
int SerialPortOps::receiveUsed(SerialPort& port) const { return notSupported(port); }
int SerialPortOps::purgeTransmit(SerialPort& port) const { return notSupported(port); }
int SerialPortOps::write(SerialPort& port, const std::uint8_t*, std::size_t) const { return notSupported(port); }
int SerialPortOps::read(SerialPort& port, std::uint8_t*, std::size_t) const { return notSupported(port); }

int SerialPortOps::dump(SerialPort& port, const LinePrinter& printer) const {
    // Calling an empty std::function would throw, so a dump without a printer goes straight to the
    // result code.
    if (printer) {
        printer("Port dump not supported for this driver");
        printer("");
    }
    return notSupported(port);
}

int SerialPortOps::sendBreak(SerialPort& port, long) const { return notSupported(port); }
int SerialPortOps::modemStatus(SerialPort& port) const { return notSupported(port); }
int SerialPortOps::lineStatus(SerialPort& port) const { return notSupported(port); }
int SerialPortOps::clearLineStatus(SerialPort& port) const { return notSupported(port); }
void SerialPortOps::clearStatus(SerialPort& port) const {
    port.setStatus(kSuccess);
    port.setSystemError(0);
}
// Here -1 is an answer, not a failure, so the status stays as it was.
int SerialPortOps::waitDescriptor(const SerialPort&) const { return -1; }

const SerialPortOps& SerialPortOps::base() {
    // Never destroyed: the exit handler still closes ports through it after
    // the static objects of the program have gone.
    static const SerialPortOps* const table = new SerialPortOps;
    return *table;
}

SerialPort* SerialPort::create(int portIndex, int driverId) {
    auto* port = new (std::nothrow) SerialPort;
    if (!port) return nullptr;
    port->portIndex_ = portIndex;
    port->driverId_ = driverId;
    if (!gExitHandlerRegistered) {
        gExitHandlerRegistered = true;
        std::atexit(closeAllAtExit);
    }
    // Opening A, B and C gives the list C, B, A, which is why closing from the head goes newest
    // first.
    port->next_ = gOpenPorts;
    gOpenPorts = port;
    return port;
}

SerialPort& SerialPort::stock() {
    static SerialPort instance;
    return instance;
}

SerialPort* SerialPort::fallback() {
    SerialPort& fb = stock();
    // Callers share this one object, so a driver state, dial mode or table left by an earlier
    // holder must not reach the next.
    fb.driver_.reset();
    fb.next_ = nullptr;
    fb.portIndex_ = -1;
    fb.status_ = kOutOfMemory;
    fb.driverId_ = kDriverNone;
    fb.dialMode_ = kDialTone;
    fb.count_ = 0;
    fb.ops_ = &SerialPortOps::base();
    return &fb;
}

void SerialPort::destroy(SerialPort* port) {
    if (!port || port == &stock()) return;
    // The link is the pointer that leads to a port, so head and inner ports unlink alike: removing
    // B from C, B, A writes A into C's next_.
    for (SerialPort** link = &gOpenPorts; *link; link = &(*link)->next_) {
        if (*link == port) {
            *link = port->next_;
            break;
        }
    }
    delete port;
}

// A port returned with a failed open counts too until it is closed.
std::size_t SerialPort::openCount() {
    std::size_t n = 0;
    for (const SerialPort* p = gOpenPorts; p; p = p->next_) ++n;
    return n;
}

void SerialPort::closeAll() {
    // close() unlinks the head each time, so the list shrinks from the front.
    while (gOpenPorts) {
        SerialPort* port = gOpenPorts;
        port->close();
        // Only the pointer is compared, as close() has normally freed the port; an unchanged head
        // would keep the loop running for ever.
        if (gOpenPorts == port) destroy(port);  // a driver that forgot to unlink
    }
}

}  // namespace vexil::ports::serial
