#include "linkprobe/core/serial_pass.h"

#include "linkprobe/core/line_settings.h"
#include "linkprobe/core/test_message.h"
#include "linkprobe/core/texts.h"
#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_library.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include <poll.h>

namespace vexil::probe {

namespace serial = ports::serial;

namespace {

// How long a waiting write sleeps before it looks at the line again when the
// library's own transmit cap (not the kernel) holds it back: about the time
// the queued bytes take at `baud`, between 1 and 100 ms.
TickMs drainPauseMs(int queued, long baud) {
    const long bitsPerSecond = std::max(baud, 110L);
    return static_cast<TickMs>(std::clamp(static_cast<long>(queued) * 10 * 1000 / bitsPerSecond, 1L, 100L));
}

}  // namespace

void SerialPass::closePort() {
    if (port_) std::exchange(port_, nullptr)->close();
}

SerialPass::Write SerialPass::writeAll(std::string_view bytes, const std::function<bool()>& stopRequested,
                                       PassOutcome& outcome) {
    TickMs lastProgress = loop_.clock().ticks();
    while (!bytes.empty()) {
        const int code = port_->write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const auto moved = static_cast<std::size_t>(std::max(port_->count(), 0L));
        bytes.remove_prefix(std::min(moved, bytes.size()));
        outcome.bytes += moved;
        if (code == serial::kSuccess) break;
        if (code != serial::kTransmitFull) {
            outcome.error = serial::describePortFailure(portIndex_, code);
            return Write::Failed;
        }
        const TickMs now = loop_.clock().ticks();
        if (moved > 0) lastProgress = now;
        if (now - lastProgress >= kStallMs) {
            outcome.error = serial::describePortFailure(portIndex_, code) + ": " + text::kLineStalled;
            return Write::Failed;
        }
        if (moved > 0) continue;
        // Nothing went: either the library's cap on queued bytes (a real
        // line drains at its speed) or the kernel's buffer (the descriptor
        // turns writable when there is room again).
        const int queued = port_->transmitUsed();
        const TickMs deadline = lastProgress + kStallMs;
        if (queued > 0) {
            loop_.waitUntil(std::min(deadline, now + drainPauseMs(queued, baud_)));
        } else {
            std::array<WaitFd, 1> fd{WaitFd{port_->waitDescriptor(), POLLOUT, 0}};
            loop_.waitUntil(deadline, fd);
        }
        if (loop_.quitting() || stopRequested()) return Write::Stopped;
    }
    return Write::Done;
}

PassOutcome SerialPass::run(const std::vector<int>& ports, std::string_view settingsText, bool broadcast,
                            std::string_view passNumber, const std::function<bool()>& stopRequested) {
    PassOutcome outcome;
    const std::optional<LineSettings> line = parseSettingsText(settingsText);
    for (const int index : ports) {
        portIndex_ = index;
        if (!line) {
            outcome.result = PassOutcome::Result::Failed;
            outcome.error = serial::describePortFailure(index, serial::kInvalidArgument) + " (settings \"" +
                            std::string(settingsText) + "\")";
            return outcome;
        }
        baud_ = line->baud;
        port_ = serial::openPortAnySpeed(index, line->baud, line->parity, line->dataBits, line->stopBits, &loop_);
        if (const int status = port_->status(); status != serial::kSuccess) {
            closePort();
            outcome.result = PassOutcome::Result::Failed;
            outcome.error = serial::describePortFailure(index, status);
            return outcome;
        }
        const int first = broadcast ? 0 : kFirstAddress;
        const int last = broadcast ? 0 : kLastAddress;
        for (int address = first; address <= last; ++address) {
            const auto writes = testMessage(broadcast ? std::nullopt : std::optional<int>(address), passNumber);
            for (const std::string& w : writes) {
                const Write done = writeAll(w, stopRequested, outcome);
                if (done != Write::Done) {
                    closePort();
                    outcome.result =
                        done == Write::Stopped ? PassOutcome::Result::Stopped : PassOutcome::Result::Failed;
                    return outcome;
                }
            }
            loop_.dispatchPending();
            if (loop_.quitting() || stopRequested()) {
                closePort();
                outcome.result = PassOutcome::Result::Stopped;
                return outcome;
            }
        }
        closePort();
    }
    return outcome;
}

}  // namespace vexil::probe
