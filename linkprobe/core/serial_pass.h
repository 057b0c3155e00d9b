// One pass out of the checked serial ports, in order: each port is opened
// ("COM<n>" through the device map, exclusively) with the settings text,
// gets the four writes of the test message for broadcast or for every
// address 1-255, and is closed again. The addresses' messages go to the
// port in batches of whole messages that take at most kBatchLineMs on the
// line at its settings (at least one message a batch: at 9600 baud that is
// one address a write, at 115200 some eight); a pseudo-terminal, whose
// bytes take no line time, gets a pass in one write. After each write the event
// loop handles what is pending, so Stop and the timers are served in the
// middle of a pass; a write that the line cannot take yet waits on the loop.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "linkprobe/core/pass_outcome.h"
#include "platform/event_loop.h"
#include "ports/serial/serial_port.h"

namespace vexil::probe {

class SerialPass {
public:
    /// A write that moves no byte for this long fails the pass.
    static constexpr TickMs kStallMs = 30'000;
    /// The most line time that one write of a pass holds, so that the
    /// bytes handed to the line after Stop is asked for stay this short.
    static constexpr TickMs kBatchLineMs = 50;

    /// The bytes of one batch on a line of `bitsPerSecond` with
    /// `bitsPerByte` each (start, data, parity and stop bits): what goes out
    /// in kBatchLineMs, at least 1.
    static std::size_t batchBytes(long bitsPerSecond, int bitsPerByte);

    /// `loop` must outlive the pass; every wait of its ports runs it.
    explicit SerialPass(EventLoop& loop) : loop_(loop) {}
    ~SerialPass() { closePort(); }
    SerialPass(const SerialPass&) = delete;
    SerialPass& operator=(const SerialPass&) = delete;

    /// Runs one pass over `ports` (port indexes, 0 = COM1) with
    /// `settingsText` ("9600,N,8,1"). `stopRequested` is asked after every
    /// write and every wait; when it says yes the open port is closed and
    /// the pass ends Stopped. A port that cannot be opened or written ends
    /// the pass Failed, its error naming the port, its device and the cause.
    PassOutcome run(const std::vector<int>& ports, std::string_view settingsText, bool broadcast,
                    std::string_view passNumber, const std::function<bool()>& stopRequested);

    /// Whether a port of the running pass is open.
    bool portOpen() const { return port_ != nullptr; }
    /// Closes the open port, if any.
    void closePort();

private:
    enum class Write { Done, Stopped, Failed };
    Write writeAll(std::string_view bytes, const std::function<bool()>& stopRequested, PassOutcome& outcome);
    /// Writes `batch`, empties it and serves the loop; whether the pass
    /// goes on (false: the port is closed and `outcome` says why).
    bool flush(std::string& batch, const std::function<bool()>& stopRequested, PassOutcome& outcome);

    EventLoop& loop_;
    ports::serial::SerialPort* port_ = nullptr;  ///< belongs to the serial library; released by closePort
    int portIndex_ = -1;
    long baud_ = 9600;
};

}  // namespace vexil::probe
