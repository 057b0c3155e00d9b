/*
 * Sends one pass to each port in turn, with at most one port open at a time. run() gathers whole
 * messages into a batch, flush() writes it and serves the loop, and writeAll() turns the library's
 * result into the outcome. Any end other than Sent closes the port before run() returns, and the
 * failure is read from the port before that.
 */
#include "linkprobe/core/serial_pass.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "linkprobe/core/line_settings.h"
#include "linkprobe/core/test_message.h"
#include "linkprobe/core/texts.h"
#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_library.h"
#include "ports/serial/serial_write_all.h"

namespace vexil::probe {

namespace serial = ports::serial;

void SerialPass::closePort() {
    // port_ is cleared before close() runs, so a second call finds nothing to close.
    if (port_) std::exchange(port_, nullptr)->close();
}

SerialPass::Write SerialPass::writeAll(std::string_view bytes, const std::function<bool()>& stopRequested,
                                       PassOutcome& outcome) {
    serial::WriteAllRules rules;
    rules.stallMs = kStallMs;
    rules.baud = baud_;
    rules.stopRequested = stopRequested;
    const serial::WriteAllResult sent = serial::writeAll(*port_, bytes, rules);
    // Counted before the result is looked at, so a stopped or failed write still adds the bytes
    // that did go out.
    outcome.bytes += sent.moved;
    if (sent.end == serial::WriteEnd::Failed || sent.end == serial::WriteEnd::Stalled)
        outcome.cause = serial::portFailure(*port_, sent.code);
    switch (sent.end) {
    case serial::WriteEnd::Done: return Write::Done;
    case serial::WriteEnd::Stopped: return Write::Stopped;
    case serial::WriteEnd::Stalled:
        outcome.error = serial::describePortFailure(portIndex_, sent.code) + ": " + text::kLineStalled;
        return Write::Failed;
    default: outcome.error = serial::describePortFailure(portIndex_, sent.code); return Write::Failed;
    }
}

std::size_t SerialPass::batchBytes(long bitsPerSecond, int bitsPerByte) {
    // At 9600 baud with 10 bits a byte this is 9600 * 50 / 10000 = 48 bytes. The lower bound of 1
    // on bitsPerByte prevents a division by zero.
    const long long bytes = static_cast<long long>(bitsPerSecond) * kBatchLineMs / (1000LL * std::max(bitsPerByte, 1));
    // A slow line can round down to nothing: 110 baud with 11 bits a byte gives 5500 / 11000 = 0,
    // which becomes 1.
    return static_cast<std::size_t>(std::max(bytes, 1LL));
}

bool SerialPass::flush(std::string& batch, const std::function<bool()>& stopRequested, PassOutcome& outcome) {
    const Write done = writeAll(batch, stopRequested, outcome);
    batch.clear();
    if (done != Write::Done) {
        closePort();
        outcome.result = done == Write::Stopped ? PassOutcome::Result::Stopped : PassOutcome::Result::Failed;
        return false;
    }
    // Pending handlers run before the check below, so a Stop that came in during the write takes
    // effect before the next batch. This holds after the last batch too: such a pass ends Stopped
    // although its bytes were written.
    loop_.dispatchPending();
    if (loop_.quitting() || stopRequested()) {
        closePort();
        outcome.result = PassOutcome::Result::Stopped;
        return false;
    }
    return true;
}

PassOutcome SerialPass::run(const std::vector<int>& ports, std::string_view settingsText, bool broadcast,
                            std::string_view passNumber, const std::function<bool()>& stopRequested) {
    PassOutcome outcome;
    const std::optional<LineSettings> line = parseSettingsText(settingsText);
    for (const int index : ports) {
        portIndex_ = index;
        // The text is parsed once but refused inside the loop, so that the error can name a port.
        // With an empty port list the pass ends Sent, with no bytes.
        if (!line) {
            outcome.result = PassOutcome::Result::Failed;
            outcome.cause = ports::LinkError::library(serial::kInvalidArgument);
            outcome.error = serial::describePortFailure(index, serial::kInvalidArgument) + " (settings \"" +
                            std::string(settingsText) + "\")";
            return outcome;
        }
        baud_ = line->baud;
        port_ = serial::openPortAnySpeed(index, line->baud, line->parity, line->dataBits, line->stopBits, &loop_);
        if (const int status = port_->status(); status != serial::kSuccess) {
            // The cause is taken from the port while it is still open; closePort() gives up the
            // pointer.
            outcome.cause = serial::portFailure(*port_, status);
            closePort();
            outcome.result = PassOutcome::Result::Failed;
            outcome.error = serial::describePortFailure(index, status);
            return outcome;
        }
        const int first = broadcast ? 0 : kFirstAddress;
        const int last = broadcast ? 0 : kLastAddress;
        // One start bit, the data bits, a parity bit unless the parity is N, and the stop bits:
        // 8,N,1 makes 10 and 8,E,2 makes 12.
        const int bitsPerByte = 1 + line->dataBits + (line->parity == 'N' ? 0 : 1) + line->stopBits;
        // A pseudo-terminal has no line time: its pass goes in one write.
        const std::size_t limit = serial::takesLineTime(*port_) ? batchBytes(line->baud, bitsPerByte) : SIZE_MAX;
        std::string batch;
        for (int address = first; address <= last; ++address) {
            const std::string bytes =
                testMessageBytes(broadcast ? std::nullopt : std::optional<int>(address), passNumber);
            // The batch goes out before the message that would take it over the limit is added, so
            // messages are not split. A message longer than the limit is let into an empty batch
            // and goes alone.
            if (!batch.empty() && batch.size() + bytes.size() > limit && !flush(batch, stopRequested, outcome))
                return outcome;
            batch += bytes;
        }
        // Sends what the loop left over, which is the whole pass for broadcast or a port without
        // line time.
        if (!flush(batch, stopRequested, outcome)) return outcome;
        closePort();
    }
    return outcome;
}

}  // namespace vexil::probe
