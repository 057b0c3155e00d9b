// The port object of the serial-port library and its table of port operations.
//
// A SerialPort is handed out by openPort() (serial_library.h) and belongs to
// the library: the caller releases it with close(), also when it came back
// with a negative status, and never deletes it. The library keeps every open
// port in a list and closes those still open at process exit, newest first
// (so a port must not be held by an object that is destroyed after that,
// such as a static SerialPortPtr).
//
// Every operation goes through the port's table (SerialPortOps), so a caller
// never needs to know which driver opened the port. The base table answers
// kNotSupported (-24) for every operation and stores it in the status, except
// close, which only unlinks and frees the object, and clearStatus. The Linux
// driver (serial_posix_driver.h) supplies all of them.
//
// Status: operations that return a result code store it (0 included) as the
// port's last result; operations that return a value (a byte, a count, line
// bits) store only a failure. set-dtr and set-rts leave the status alone.
//
// Single-threaded: a port is used from the thread of the event loop that it
// waits on (its opener's, see eventLoop()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace vexil {
class EventLoop;
}

namespace vexil::ports::serial {

class SerialPort;

/// Stop bits of setLineSettings.
enum class StopBits { One, OneAndHalf, Two };

/// A line as the system's configuration text gives it ("9600,N,8,1").
struct LineSettings {
    long baud = 9600;
    char parity = 'N';  ///< E O N M S, either case
    int dataBits = 8;
    StopBits stopBits = StopBits::One;
};

/// Receives the lines of a port dump, one call per line, without line end.
using LinePrinter = std::function<void(std::string_view line)>;

/// The driver's own record of an open port; owned by the port.
class SerialDriverState {
public:
    virtual ~SerialDriverState() = default;
};

/// The table of port operations, in table order. The base implementations
/// are the "not supported" table.
class SerialPortOps {
public:
    virtual ~SerialPortOps() = default;

    /// One byte 0-255, or a negative code (kNothingReceived when nothing waits).
    virtual int readChar(SerialPort& port) const;
    /// Writes one byte; result code.
    virtual int writeChar(SerialPort& port, std::uint8_t byte) const;
    /// Releases the device (driver: DTR and RTS cleared first), unlinks the
    /// port from the list and frees it. The port is gone afterwards.
    virtual int close(SerialPort* port) const;
    /// Baud rate, parity letter (E O N M S, either case), data bits, stop bits.
    virtual int setLine(SerialPort& port, long baud, char parity, int dataBits, int stopBits) const;
    virtual int setXonXoff(SerialPort& port, bool on) const;
    virtual int setRtsCts(SerialPort& port, bool on) const;
    virtual int setDtrDsr(SerialPort& port, bool on) const;
    /// Raise or drop DTR; always 0 from the driver.
    virtual int setDtr(SerialPort& port, bool on) const;
    /// Raise or drop RTS; always 0 from the driver.
    virtual int setRts(SerialPort& port, bool on) const;
    /// Transmit buffer size less the bytes queued for output.
    virtual int transmitFree(SerialPort& port) const;
    /// Bytes queued for output.
    virtual int transmitUsed(SerialPort& port) const;
    /// Receive buffer size less the bytes waiting.
    virtual int receiveFree(SerialPort& port) const;
    /// Bytes waiting to be read.
    virtual int receiveUsed(SerialPort& port) const;
    /// Throws away what is queued for output.
    virtual int purgeTransmit(SerialPort& port) const;
    /// Queues at most the free transmit space of `bytes`; count() tells how
    /// many went. 0 when all went, kTransmitFull when not (send the rest later).
    virtual int write(SerialPort& port, const std::uint8_t* bytes, std::size_t length) const;
    /// Takes at most `length` of the bytes already waiting into `buffer`
    /// (which must hold `length` bytes); count() tells how many. Never waits
    /// for bytes not yet arrived: kNothingReceived when none are waiting.
    virtual int read(SerialPort& port, std::uint8_t* buffer, std::size_t length) const;
    /// Writes the port's settings and counters to `printer` (an empty line,
    /// then nine lines).
    virtual int dump(SerialPort& port, const LinePrinter& printer) const;
    /// Holds a break for `ms` milliseconds (the event loop runs meanwhile).
    virtual int sendBreak(SerialPort& port, long ms) const;
    /// Modem lines: CTS 0x10, DSR 0x20, RI 0x40, CD 0x80.
    virtual int modemStatus(SerialPort& port) const;
    /// Line errors seen since the last clearLineStatus, masked with 0x1E:
    /// overrun 0x02, parity 0x04, framing 0x08, break 0x10.
    virtual int lineStatus(SerialPort& port) const;
    virtual int clearLineStatus(SerialPort& port) const;
    virtual void clearStatus(SerialPort& port) const;

    /// An addition at the end of the table: the descriptor that waits sleep
    /// on for incoming bytes, or -1 when the port has none.
    virtual int waitDescriptor(const SerialPort& port) const;

    /// An addition at the end of the table: sets the line as a configuration
    /// text gives it, with the rules of the system's serial driver rather
    /// than setLine's: any speed above 0 (one without a constant of its own
    /// goes as a custom speed), parity E O N M S (mark and space as sticky
    /// parity), 5-8 data bits, 1 stop bit, 1.5 stop bits only with 5 data
    /// bits and 2 only with 6-8 (with 5 data bits a UART sends 1.5 where 2
    /// are asked for). Codes: kInvalidBaud, kInvalidParity, kInvalidDataBits,
    /// kInvalidStopBits (nothing changed), or the system's.
    virtual int setLineSettings(SerialPort& port, const LineSettings& line) const;

    /// The one instance of the base table.
    static const SerialPortOps& base();
};

class SerialPort {
public:
    /// Driver id of the Linux serial driver, and of no driver.
    static constexpr int kDriverSerial = 15;
    static constexpr int kDriverNone = -1;

    /// Dial modes: tone "ATDT" (default), pulse "ATDP"; any other value dials "ATD".
    static constexpr int kDialTone = 0;
    static constexpr int kDialPulse = 1;

    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    int portIndex() const { return portIndex_; }
    int status() const { return status_; }
    void setStatus(int code) { status_ = code; }
    /// The errno behind the driver's last stored result, kept beside the
    /// result code it was mapped to (codeFromErrno), as the status keeps the
    /// code; 0 when that result came from no failed system call (success, a
    /// full queue, a time-out) and after clearStatus.
    int systemError() const { return systemError_; }
    void setSystemError(int err) { systemError_ = err; }
    /// Why the device could not be opened, in words the operator can act on
    /// (openFailureCause in serial_lock.h); "" when the open went or there
    /// is nothing to act on.
    const std::string& openCause() const { return openCause_; }
    void setOpenCause(std::string cause) { openCause_ = std::move(cause); }
    int driverId() const { return driverId_; }
    int dialMode() const { return dialMode_; }
    void setDialMode(int mode) { dialMode_ = mode; }
    /// Bytes moved by the last read or write, or characters stored by the
    /// last string read.
    long count() const { return count_; }
    void setCount(long n) { count_ = n; }

    // The operations, through the table.
    int readChar() { return ops_->readChar(*this); }
    int writeChar(std::uint8_t byte) { return ops_->writeChar(*this, byte); }
    /// Releases and frees the port; do not touch it afterwards.
    int close() { return ops_->close(this); }
    int setLine(long baud, char parity, int dataBits, int stopBits) {
        return ops_->setLine(*this, baud, parity, dataBits, stopBits);
    }
    int setXonXoff(bool on) { return ops_->setXonXoff(*this, on); }
    int setRtsCts(bool on) { return ops_->setRtsCts(*this, on); }
    int setDtrDsr(bool on) { return ops_->setDtrDsr(*this, on); }
    int setDtr(bool on) { return ops_->setDtr(*this, on); }
    int setRts(bool on) { return ops_->setRts(*this, on); }
    int transmitFree() { return ops_->transmitFree(*this); }
    int transmitUsed() { return ops_->transmitUsed(*this); }
    int receiveFree() { return ops_->receiveFree(*this); }
    int receiveUsed() { return ops_->receiveUsed(*this); }
    int purgeTransmit() { return ops_->purgeTransmit(*this); }
    int write(const std::uint8_t* bytes, std::size_t length) { return ops_->write(*this, bytes, length); }
    int read(std::uint8_t* buffer, std::size_t length) { return ops_->read(*this, buffer, length); }
    int dump(const LinePrinter& printer) { return ops_->dump(*this, printer); }
    int sendBreak(long ms) { return ops_->sendBreak(*this, ms); }
    int modemStatus() { return ops_->modemStatus(*this); }
    int lineStatus() { return ops_->lineStatus(*this); }
    int clearLineStatus() { return ops_->clearLineStatus(*this); }
    void clearStatus() { ops_->clearStatus(*this); }
    int waitDescriptor() const { return ops_->waitDescriptor(*this); }
    int setLineSettings(const LineSettings& line) { return ops_->setLineSettings(*this, line); }

    /// The event loop that every wait on this port goes through (timed
    /// reads, delays, modem replies, breaks, drains). Set by the opener; a
    /// port without one waits on the library's own PollLoop on the system
    /// clock. The loop is the opener's and must outlive the port.
    vexil::EventLoop& eventLoop() const;
    void setEventLoop(vexil::EventLoop* loop) { loop_ = loop; }

    // For drivers: the table, the driver's state, and the list of open ports.
    const SerialPortOps& ops() const { return *ops_; }
    void setOps(const SerialPortOps& ops) { ops_ = &ops; }
    SerialDriverState* driverState() const { return driver_.get(); }
    void setDriverState(std::unique_ptr<SerialDriverState> state) { driver_ = std::move(state); }

    /// A new port with the base table and no driver state, linked into the
    /// list of open ports (which registers the exit handler the first time).
    /// Returns null when memory runs out.
    static SerialPort* create(int portIndex, int driverId);
    /// The static stand-in handed out when a port cannot be allocated: status
    /// kOutOfMemory, port index -1, driver id -1, base table. Re-initialised
    /// on every call; never linked or freed.
    static SerialPort* fallback();
    /// Unlinks the port from the list and frees it (not the fallback).
    static void destroy(SerialPort* port);
    /// Number of ports in the list of open ports.
    static std::size_t openCount();
    /// Closes every port in the list, newest first (what the exit handler does).
    static void closeAll();

private:
    SerialPort() = default;
    ~SerialPort() = default;
    static SerialPort& stock();

    std::unique_ptr<SerialDriverState> driver_;
    SerialPort* next_ = nullptr;
    int portIndex_ = -1;
    int status_ = 0;
    int systemError_ = 0;
    std::string openCause_;
    int driverId_ = kDriverNone;
    int dialMode_ = kDialTone;
    long count_ = 0;
    const SerialPortOps* ops_ = &SerialPortOps::base();
    vexil::EventLoop* loop_ = nullptr;
};

/// Closes a port when its owner goes, for callers that hold it in a
/// std::unique_ptr (SerialPortPtr) and do not need close's result.
struct SerialPortCloser {
    void operator()(SerialPort* port) const {
        if (port) port->close();
    }
};
using SerialPortPtr = std::unique_ptr<SerialPort, SerialPortCloser>;

}  // namespace vexil::ports::serial
