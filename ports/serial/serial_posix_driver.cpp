#include "ports/serial/serial_posix_driver.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/folders.h"
#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_wait.h"

namespace vexil::ports::serial {

namespace {

constexpr int kHighestPortIndex = 15;  // COM16, the last name the device map knows

// Line-status bits that line-status reports.
constexpr std::uint32_t kLineStatusMask = 0x1E;

PosixPortState& stateOf(SerialPort& port) { return *static_cast<PosixPortState*>(port.driverState()); }

// Keeps `code` as the port's last result and returns it; no system call
// failed for it.
int store(SerialPort& port, int code) {
    port.setStatus(code);
    port.setSystemError(0);
    return code;
}

// Keeps the errno of a failed system call and the result code it maps to.
int storeErrno(SerialPort& port, int err) {
    store(port, codeFromErrno(err));
    port.setSystemError(err);
    return port.status();
}

// The settings as the kernel takes them.
tty::LineConfig toLineConfig(const DeviceSettings& s) {
    tty::LineConfig cfg;
    switch (s.baudRate) {
    case DeviceSettings::kBaud128000: cfg.speed = 128000; break;
    case DeviceSettings::kBaud256000: cfg.speed = 256000; break;
    default: cfg.speed = s.baudRate; break;
    }
    cfg.dataBits = s.byteSize;
    switch (s.parity) {
    case DeviceSettings::kOddParity: cfg.parity = tty::Parity::Odd; break;
    case DeviceSettings::kEvenParity: cfg.parity = tty::Parity::Even; break;
    case DeviceSettings::kMarkParity: cfg.parity = tty::Parity::Mark; break;
    case DeviceSettings::kSpaceParity: cfg.parity = tty::Parity::Space; break;
    default: cfg.parity = tty::Parity::None; break;
    }
    cfg.stopBits = s.stopBits == DeviceSettings::kOneStopBit ? 1 : 2;
    cfg.checkParity = s.parityCheck;
    cfg.xonXoffOut = s.outX;
    cfg.xonXoffIn = s.inX;
    cfg.rtsCts = s.outxCtsFlow;
    cfg.xonChar = s.xonChar;
    cfg.xoffChar = s.xoffChar;
    return cfg;
}

// Writes the kept settings to the device: the line, then DTR and RTS (a
// device without modem lines, such as a pseudo-terminal, just has none).
// Returns 0 or a result code.
int apply(PosixPortState& st) {
    const tty::LineConfig cfg = toLineConfig(st.settings);
    if (st.settings.baudRate > 0x7FFFFFFF) return codeFromErrno(EINVAL);
    if (const int err = tty::applyLine(st.device.fd(), cfg)) return codeFromErrno(err);
    if (st.pseudoTerminal) return kSuccess;  // no modem lines to set
    const int fd = st.device.fd();
    tty::setModemLines(fd, tty::kLineDtr, st.settings.dtrControl != DeviceSettings::kControlDisable);
    tty::setModemLines(fd, tty::kLineRts, st.settings.rtsControl != DeviceSettings::kControlDisable);
    return kSuccess;
}

// Merges the line errors that the kernel counted since the last look into
// the accumulated errors. A device that keeps no counts (ENOTTY, EINVAL:
// a pseudo-terminal) is not asked again.
void mergeErrorCounts(PosixPortState& st) {
    if (st.noCounters) return;
    tty::ErrorCounters now;
    if (const int err = tty::errorCounters(st.device.fd(), now); err != 0) {
        if (err == ENOTTY || err == EINVAL) st.noCounters = true;
        return;
    }
    const tty::ErrorCounters& was = st.lastCounts;
    if (now.bufOverrun != was.bufOverrun) st.errors |= kErrRxOver;
    if (now.overrun != was.overrun) st.errors |= kErrOverrun;
    if (now.parity != was.parity) st.errors |= kErrParity;
    if (now.frame != was.frame) st.errors |= kErrFrame;
    if (now.brk != was.brk) st.errors |= kErrBreak;
    st.lastCounts = now;
}

// Bytes waiting and bytes queued, after merging the line errors. 0 or an errno.
int queryQueues(PosixPortState& st, int& waiting, int& queued) {
    mergeErrorCounts(st);
    return tty::queueCounts(st.device.fd(), waiting, queued);
}

// Bytes queued for sending alone, after merging the line errors: what a
// write and a drain need. 0 or an errno.
int queryOutput(PosixPortState& st, int& queued) {
    mergeErrorCounts(st);
    return tty::outputQueued(st.device.fd(), queued);
}

// A pseudo-terminal's slave side: character devices of majors 136-143.
bool isPseudoTerminal(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned major = ::major(st.st_rdev);
    return major >= 136 && major <= 143;
}

// The device's parity setting of a parity letter (E O N M S, either case).
std::optional<std::uint8_t> parityOf(char letter) {
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'E': return DeviceSettings::kEvenParity;
    case 'O': return DeviceSettings::kOddParity;
    case 'N': return DeviceSettings::kNoParity;
    case 'M': return DeviceSettings::kMarkParity;
    case 'S': return DeviceSettings::kSpaceParity;
    default: return std::nullopt;
    }
}

// The rest of set-line once the speed is in the kept settings: data bits,
// parity and stop bits, then the whole line is written to the device.
int setFraming(SerialPort& port, char parity, int dataBits, int stopBits) {
    DeviceSettings& s = stateOf(port).settings;
    s.byteSize = static_cast<std::uint8_t>(dataBits);

    const auto code = parityOf(parity);
    if (!code) return store(port, kInvalidParity);
    s.parity = *code;

    if (stopBits == 1) s.stopBits = DeviceSettings::kOneStopBit;
    else if (stopBits == 2) s.stopBits = DeviceSettings::kTwoStopBits;
    else return store(port, kInvalidStopBits);

    return store(port, apply(stateOf(port)));
}

class PosixPortOps final : public SerialPortOps {
public:
    int readChar(SerialPort& port) const override {
        std::uint8_t byte = 0;
        const int code = read(port, &byte, 1);
        if (code < 0) return code;
        return byte;
    }

    int writeChar(SerialPort& port, std::uint8_t byte) const override { return write(port, &byte, 1); }

    int close(SerialPort* port) const override {
        PosixPortState& st = stateOf(*port);
        if (!st.pseudoTerminal) {
            tty::setModemLines(st.device.fd(), tty::kLineDtr, false);
            tty::setModemLines(st.device.fd(), tty::kLineRts, false);
        }
        const int err = st.device.release();
        port->setDriverState(nullptr);
        SerialPort::destroy(port);
        return err ? codeFromErrno(err) : kSuccess;
    }

    int setLine(SerialPort& port, long baud, char parity, int dataBits, int stopBits) const override {
        DeviceSettings& s = stateOf(port).settings;
        if (baud == 128000) s.baudRate = DeviceSettings::kBaud128000;
        else if (baud == 256000) s.baudRate = DeviceSettings::kBaud256000;
        else if (baud > 57600) return store(port, kInvalidBaud);
        else s.baudRate = static_cast<std::uint32_t>(baud);
        return setFraming(port, parity, dataBits, stopBits);
    }

    int setLineSettings(SerialPort& port, const LineSettings& line) const override {
        if (line.baud <= 0 || line.baud > 0x7FFFFFFF) return store(port, kInvalidBaud);
        const auto parity = parityOf(line.parity);
        if (!parity) return store(port, kInvalidParity);
        if (line.dataBits < 5 || line.dataBits > 8) return store(port, kInvalidDataBits);
        std::uint8_t stop = DeviceSettings::kOneStopBit;
        switch (line.stopBits) {
        case StopBits::One: break;
        case StopBits::OneAndHalf:
            if (line.dataBits != 5) return store(port, kInvalidStopBits);
            stop = DeviceSettings::kOne5StopBits;
            break;
        case StopBits::Two:
            if (line.dataBits == 5) return store(port, kInvalidStopBits);
            stop = DeviceSettings::kTwoStopBits;
            break;
        }
        DeviceSettings& s = stateOf(port).settings;
        if (line.baud == 128000) s.baudRate = DeviceSettings::kBaud128000;
        else if (line.baud == 256000) s.baudRate = DeviceSettings::kBaud256000;
        else s.baudRate = static_cast<std::uint32_t>(line.baud);
        s.parity = *parity;
        s.byteSize = static_cast<std::uint8_t>(line.dataBits);
        // 1.5 stop bits are the two-stop-bit setting of a 5-bit line.
        s.stopBits = stop;
        return store(port, apply(stateOf(port)));
    }

    int setXonXoff(SerialPort& port, bool on) const override {
        DeviceSettings& s = stateOf(port).settings;
        s.outX = on;
        s.inX = on;
        return store(port, apply(stateOf(port)));
    }

    int setRtsCts(SerialPort& port, bool on) const override {
        DeviceSettings& s = stateOf(port).settings;
        s.outxCtsFlow = on;
        s.rtsControl = on ? DeviceSettings::kControlHandshake : DeviceSettings::kControlDisable;
        return store(port, apply(stateOf(port)));
    }

    int setDtrDsr(SerialPort& port, bool on) const override {
        // Linux has no DTR/DSR handshake: switching it on is not supported
        // and leaves the settings as they were.
        if (on) return store(port, kNotSupported);
        DeviceSettings& s = stateOf(port).settings;
        s.outxDsrFlow = false;
        s.dtrControl = DeviceSettings::kControlDisable;
        return store(port, apply(stateOf(port)));
    }

    int setDtr(SerialPort& port, bool on) const override {
        stateOf(port).settings.dtrControl = on ? DeviceSettings::kControlEnable : DeviceSettings::kControlDisable;
        apply(stateOf(port));
        return kSuccess;
    }

    int setRts(SerialPort& port, bool on) const override {
        stateOf(port).settings.rtsControl = on ? DeviceSettings::kControlEnable : DeviceSettings::kControlDisable;
        apply(stateOf(port));
        return kSuccess;
    }

    int transmitFree(SerialPort& port) const override {
        int queued = 0;
        PosixPortState& st = stateOf(port);
        if (const int err = queryOutput(st, queued)) return storeErrno(port, err);
        return std::max(st.transmitSize - queued, 0);
    }

    int transmitUsed(SerialPort& port) const override {
        int queued = 0;
        if (const int err = queryOutput(stateOf(port), queued)) return storeErrno(port, err);
        return queued;
    }

    int receiveFree(SerialPort& port) const override {
        int waiting = 0, queued = 0;
        PosixPortState& st = stateOf(port);
        if (const int err = queryQueues(st, waiting, queued)) return storeErrno(port, err);
        return std::max(st.receiveSize - waiting, 0);
    }

    int receiveUsed(SerialPort& port) const override {
        int waiting = 0, queued = 0;
        if (const int err = queryQueues(stateOf(port), waiting, queued)) return storeErrno(port, err);
        return waiting;
    }

    int purgeTransmit(SerialPort& port) const override {
        const int err = tty::flushOutput(stateOf(port).device.fd());
        return err ? storeErrno(port, err) : store(port, kSuccess);
    }

    int write(SerialPort& port, const std::uint8_t* bytes, std::size_t length) const override {
        PosixPortState& st = stateOf(port);
        int queued = 0;
        port.setCount(0);
        // A pseudo-terminal queues nothing on the way out (its bytes are at
        // the far end once written), so its write needs no look at the
        // queue; a line that hung up fails the write itself (an empty write
        // still asks, for the same answer).
        if (!st.pseudoTerminal || length == 0)
            if (const int err = queryOutput(st, queued)) return storeErrno(port, err);
        const std::size_t room = static_cast<std::size_t>(std::max(st.transmitSize - queued, 0));
        const std::size_t k = std::min(length, room);
        std::size_t sent = 0;
        while (sent < k) {
            const ssize_t n = ::write(st.device.fd(), bytes + sent, k - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) break;  // the kernel's queue is full: the caller resends
            // The device failed or went away: say so, not "queue full", so
            // that a caller does not resend for ever.
            port.setCount(static_cast<long>(sent));
            return storeErrno(port, n < 0 ? errno : EIO);
        }
        port.setCount(static_cast<long>(sent));
        if (sent >= length) return store(port, kSuccess);
        return store(port, kTransmitFull);
    }

    int read(SerialPort& port, std::uint8_t* buffer, std::size_t length) const override {
        PosixPortState& st = stateOf(port);
        int waiting = 0, queued = 0;
        port.setCount(0);
        if (const int err = queryQueues(st, waiting, queued)) return storeErrno(port, err);
        if (length == 0) return store(port, kSuccess);
        if (waiting <= 0) return store(port, kNothingReceived);
        const std::size_t k = std::min(length, static_cast<std::size_t>(waiting));
        ssize_t n;
        do {
            n = ::read(st.device.fd(), buffer, k);
        } while (n < 0 && errno == EINTR);
        if (n > 0) {
            port.setCount(static_cast<long>(n));
            return store(port, kSuccess);
        }
        if (n < 0 && errno == EAGAIN) return store(port, kNothingReceived);
        // End of file on a serial line: it has hung up.
        return storeErrno(port, n < 0 ? errno : EIO);
    }

    int dump(SerialPort& port, const LinePrinter& printer) const override {
        PosixPortState& st = stateOf(port);
        DumpFigures f;
        int waiting = 0, queued = 0;
        if (queryQueues(st, waiting, queued) == 0) {
            f.waiting = waiting;
            f.queued = queued;
        }
        f.receiveFree = std::max(st.receiveSize - f.waiting, 0);
        f.transmitFree = std::max(st.transmitSize - f.queued, 0);
        f.lineStatus = lineStatus(port);
        f.modemStatus = modemStatus(port);
        printDump(st, f, printer);
        return store(port, kSuccess);
    }

    int sendBreak(SerialPort& port, long ms) const override {
        const int fd = stateOf(port).device.fd();
        tty::setBreak(fd, true);
        const vexil::TickMs deadline = deadlineAfter(port, std::max(ms, 0L));
        while (loopNow(port) < deadline)
            if (idleUntil(port, deadline, false) < 0) break;
        tty::setBreak(fd, false);
        return kSuccess;
    }

    int modemStatus(SerialPort& port) const override {
        int lines = 0;
        if (tty::modemLines(stateOf(port).device.fd(), lines) != 0) return 0;
        return lines & (tty::kLineCts | tty::kLineDsr | tty::kLineRi | tty::kLineCd);
    }

    int lineStatus(SerialPort& port) const override {
        PosixPortState& st = stateOf(port);
        int waiting = 0, queued = 0;
        queryQueues(st, waiting, queued);
        return static_cast<int>(st.errors & kLineStatusMask);
    }

    int clearLineStatus(SerialPort& port) const override {
        stateOf(port).errors = 0;
        return kSuccess;
    }

    void clearStatus(SerialPort& port) const override {
        port.setStatus(kSuccess);
        port.setSystemError(0);
    }

    int waitDescriptor(const SerialPort& port) const override {
        const auto* st = static_cast<const PosixPortState*>(port.driverState());
        return st ? st->device.fd() : -1;
    }
};

}  // namespace

const SerialPortOps& posixPortOps() {
    // Never destroyed: the exit handler closes ports through it after the
    // static objects of the program have gone.
    static const SerialPortOps* const table = new PosixPortOps;
    return *table;
}

PosixPortState* posixState(SerialPort& port) {
    if (&port.ops() != &posixPortOps()) return nullptr;
    return static_cast<PosixPortState*>(port.driverState());
}

SerialPort* openPosixPort(int portIndex, long baud, char parity, int dataBits, int stopBits, int receiveSize,
                          int transmitSize) {
    SerialPort* port = SerialPort::create(portIndex, SerialPort::kDriverSerial);
    if (!port) return SerialPort::fallback();
    std::unique_ptr<PosixPortState> owned(new (std::nothrow) PosixPortState);
    if (!owned) {
        SerialPort::destroy(port);
        return SerialPort::fallback();
    }
    PosixPortState& st = *owned;
    port->setDriverState(std::move(owned));
    auto failed = [port](int code) {
        port->setStatus(code);
        return port;
    };
    st.receiveSize = receiveSize;
    st.transmitSize = transmitSize;
    st.errors = 0;

    if (portIndex < 0 || portIndex > kHighestPortIndex) return failed(kInvalidPort);
    const auto device = vexil::folders::mapDevice("COM" + std::to_string(portIndex + 1));
    if (!device) return failed(kInvalidPort);
    if (const int code = st.device.open(*device)) {
        port->setSystemError(st.device.failureErrno());
        port->setOpenCause(openFailureCause(*device, st.device.failureErrno()));
        return failed(code);
    }

    // A pseudo-terminal has no modem lines and keeps no error counts: it is
    // not asked for them (the asking would fail, changing nothing).
    st.pseudoTerminal = isPseudoTerminal(st.device.fd());
    st.noCounters = st.pseudoTerminal;

    // Start from the device's own line and flow settings, in raw mode.
    tty::LineConfig current;
    if (const int err = tty::readLine(st.device.fd(), current)) {
        st.device.release();
        return failed(codeFromErrno(err));
    }
    DeviceSettings& s = st.settings;
    s.baudRate = current.speed != 0 ? current.speed : 9600;  // a line left at 0 (hung up) gets a real speed
    s.byteSize = static_cast<std::uint8_t>(current.dataBits);
    switch (current.parity) {
    case tty::Parity::None: s.parity = DeviceSettings::kNoParity; break;
    case tty::Parity::Odd: s.parity = DeviceSettings::kOddParity; break;
    case tty::Parity::Even: s.parity = DeviceSettings::kEvenParity; break;
    case tty::Parity::Mark: s.parity = DeviceSettings::kMarkParity; break;
    case tty::Parity::Space: s.parity = DeviceSettings::kSpaceParity; break;
    }
    s.stopBits = current.stopBits == 2 ? DeviceSettings::kTwoStopBits : DeviceSettings::kOneStopBit;
    s.outX = current.xonXoffOut;
    s.inX = current.xonXoffIn;
    s.binary = true;
    s.parityCheck = false;
    s.nullStrip = false;
    s.xonChar = 0x11;
    s.xoffChar = 0x13;
    const int quarter = std::clamp(receiveSize / 4, 0, 0xFFFF);
    s.xonLim = static_cast<std::uint16_t>(quarter);
    s.xoffLim = static_cast<std::uint16_t>(quarter);
    s.eofChar = 0;
    s.evtChar = 0;
    s.outxCtsFlow = false;
    s.outxDsrFlow = false;
    s.dtrControl = DeviceSettings::kControlEnable;
    s.rtsControl = DeviceSettings::kControlEnable;

    // Raw mode with reads that return at once is written now; the line
    // settings follow with set-line.
    if (const int code = apply(st)) {
        st.device.release();
        return failed(code);
    }
    if (!st.noCounters)
        if (const int err = tty::errorCounters(st.device.fd(), st.lastCounts); err == ENOTTY || err == EINVAL)
            st.noCounters = true;
    port->setOps(posixPortOps());
    port->setLine(baud, parity, dataBits, stopBits);
    return port;
}

}  // namespace vexil::ports::serial
