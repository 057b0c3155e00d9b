// WireSerialLine: the simulated sign on a serial line, either a serial
// device that the simulator opens (taken exclusively, as every serial
// program of the suite takes its port, and set raw at the given speed), or
// a pseudo-terminal that it makes, with a symbolic link to its device so
// that a device map can name it ("COM3=LINK").
//
// The line's bytes go through a WireReceiver to the WireSign; its answers
// go back on the line. Reading is non-blocking on the event loop; answers
// are written without waiting, and an answer the line cannot take at once
// is lost, as it would be on a full line.
//
// With a line rate (setLineRate) the line is as slow as a real one of that
// speed, whatever the device does: bytes are read no faster than the line
// carries them (the rest waits in the device) and answers are written at
// that pace too (PacedLine, one each way).
//
// A pseudo-terminal stays open on both sides for the line's lifetime: the
// simulator keeps the device side open itself, so the programs that open
// and close it in turn never hang the line up. A device that goes away
// (unplugged) ends the line: it stops reading and reports through the
// closed handler.
//
// The line belongs to the thread of its event loop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "vexilsim/core/paced_line.h"
#include "vexilsim/core/wire_receiver.h"
#include "vexilsim/core/wire_sign.h"

namespace vexil::ports::serial {
class DeviceHold;
}

namespace vexil::sim {

class WireSerialLine {
public:
    using ClosedHandler = std::function<void(const std::string& why)>;

    /// Opens `device` at `baud` bits per second; nullptr with `error` set
    /// when it is missing, in use, or not a terminal.
    static std::unique_ptr<WireSerialLine> openDevice(vexil::EventLoop& loop, WireSign& sign, const std::string& device,
                                                      std::uint32_t baud, std::string* error);

    /// Makes a pseudo-terminal and the symbolic link `link` to its device.
    /// An existing symbolic link at `link` (left by an earlier run) is
    /// replaced; anything else there is an error. The link is removed again
    /// when the line goes, if it still points at this line's device.
    static std::unique_ptr<WireSerialLine> openPty(vexil::EventLoop& loop, WireSign& sign,
                                                   const std::filesystem::path& link, std::string* error);

    ~WireSerialLine();
    WireSerialLine(const WireSerialLine&) = delete;
    WireSerialLine& operator=(const WireSerialLine&) = delete;

    void setClosedHandler(ClosedHandler handler) { onClosed_ = std::move(handler); }
    /// Paces both ways at `bitsPerSecond` (10 bits a byte); 0: bytes go as
    /// fast as the device takes them. Set before the loop runs.
    void setLineRate(std::uint32_t bitsPerSecond);

    /// The device read: the given path, or the pseudo-terminal's device.
    const std::string& devicePath() const { return device_; }
    /// Bytes the receiver holds now, with those a paced line has taken.
    std::size_t bufferedBytes() const { return receiver_->buffered() + (in_ ? in_->pending() : 0); }
    bool open() const { return open_; }

private:
    WireSerialLine(vexil::EventLoop& loop, WireSign& sign);
    void start(int fd);
    void readReady();
    void watch(bool on);
    void answer(std::string_view bytes);
    void end(const std::string& why);

    vexil::EventLoop& loop_;
    WireSign& sign_;
    std::unique_ptr<WireReceiver> receiver_;
    std::unique_ptr<vexil::ports::serial::DeviceHold> hold_;  // an opened device, held exclusively
    int fd_ = -1;                                             // the line read and written (device, or pty master)
    int ptyPeer_ = -1;                                        // the pty's device side, kept open
    std::string device_;
    std::filesystem::path link_;
    vexil::EventLoop::Id watch_ = 0;  // 0 while a paced line holds its input
    bool open_ = false;
    std::unique_ptr<PacedLine> in_, out_;  // with a line rate: to the sign and back
    ClosedHandler onClosed_;
};

}  // namespace vexil::sim
