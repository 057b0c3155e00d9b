/*
 * Hands a block to a port piece by piece and waits for room between tries, then can wait for the
 * queue to empty. Both loops sleep on the port's event loop, so other work goes on meanwhile, and
 * both size their pauses with queuePauseMs. The driver's state supplies the line speed and tells a
 * pseudo-terminal from a real line; a port of another driver has no such state and gets defaults.
 */
#include "ports/serial/serial_write_all.h"

#include <algorithm>
#include <array>

#include <poll.h>

#include "platform/event_loop.h"
#include "ports/serial/serial_posix_driver.h"
#include "ports/serial/serial_wait.h"

namespace vexil::ports::serial {

namespace {

/// The slowest line the pause under the transmit cap allows for.
constexpr long kSlowestBaud = 110;

bool stopNow(vexil::EventLoop& loop, const WriteAllRules& rules) {
    return loop.quitting() || (rules.stopRequested && rules.stopRequested());
}

}  // namespace

LinkError portFailure(const SerialPort& port, int code) {
    LinkError error = port.systemError() != 0 ? LinkError::system(port.systemError(), code) : LinkError::library(code);
    error.detail = port.openCause();
    return error;
}

long lineSpeed(SerialPort& port) {
    if (const PosixPortState* st = posixState(port); st && st->settings.baudRate > 0)
        return static_cast<long>(std::min<std::uint32_t>(st->settings.baudRate, 4'000'000));
    return 9600;
}

// A port without this driver's state counts as a real line.
bool takesLineTime(SerialPort& port) {
    const PosixPortState* st = posixState(port);
    return !st || !st->pseudoTerminal;
}

// At 9600 with 10 bits per byte, 48 queued bytes give 50 ms; 960 would give 1000 and are cut to
// 100. The inner max prevents a division by zero.
long queuePauseMs(long queued, long bitsPerSecond, int bitsPerByte) {
    return std::clamp(queued * bitsPerByte * 1000 / std::max(bitsPerSecond, 1L), 1L, 100L);
}

WriteAllResult writeAll(SerialPort& port, std::string_view bytes, const WriteAllRules& rules) {
    vexil::EventLoop& loop = port.eventLoop();
    // The clock is first read when a write leaves bytes over: a block the
    // first write takes whole (the usual case) needs no time at all.
    bool timing = false;
    vexil::TickMs deadline = kNoDeadline;
    vexil::TickMs lastProgress = 0;
    WriteAllResult r;
    while (r.moved < bytes.size()) {
        const std::size_t left = bytes.size() - r.moved;
        r.code = port.write(reinterpret_cast<const std::uint8_t*>(bytes.data()) + r.moved, left);
        // A negative count becomes 0 and a large one is cut to what was offered, so `moved` cannot
        // pass the block's end.
        const auto moved = std::min(static_cast<std::size_t>(std::max(port.count(), 0L)), left);
        r.moved += moved;
        // The code alone ends the loop; kTransmitFull is the one code that leads to another try.
        if (r.code == kSuccess) break;
        if (r.code != kTransmitFull) {
            r.end = WriteEnd::Failed;
            return r;
        }
        const vexil::TickMs now = loop.clock().ticks();
        if (!timing) {
            timing = true;
            deadline = rules.deadlineMs > 0 ? now + rules.deadlineMs : kNoDeadline;
            lastProgress = now;
        }
        if (moved > 0) lastProgress = now;
        // Each write that moves bytes pushes this limit on: with stallMs 500 and progress at tick
        // 1000 it falls at 1500. It is tested before the deadline, so Stalled wins when both have
        // passed.
        const vexil::TickMs stallAt = rules.stallMs > 0 ? lastProgress + rules.stallMs : kNoDeadline;
        if (now >= stallAt) {
            r.end = WriteEnd::Stalled;
            return r;
        }
        if (now >= deadline) {
            r.end = WriteEnd::TimedOut;
            return r;
        }
        if (!rules.stopAfterWait && stopNow(loop, rules)) {
            r.end = WriteEnd::Stopped;
            return r;
        }
        if (moved > 0) continue;
        const vexil::TickMs waitEnd = rules.roomWaitMs > 0 ? now + rules.roomWaitMs : std::min(stallAt, deadline);
        // Nothing went: either the library's cap on queued bytes (a real
        // line drains at its speed) or the kernel's buffer (the descriptor
        // turns writable when there is room again).
        if (const int queued = port.transmitUsed(); queued > 0) {
            // The speed floor keeps a tiny or unset rate from stretching the estimate: at 110 one
            // byte counts as 90 ms.
            loop.waitUntil(std::min(
                waitEnd,
                now + queuePauseMs(queued, std::max(rules.baud > 0 ? rules.baud : lineSpeed(port), kSlowestBaud), 10)));
        } else if (const int fd = port.waitDescriptor(); fd >= 0) {
            std::array<vexil::WaitFd, 1> wait{vexil::WaitFd{fd, POLLOUT, 0}};
            loop.waitUntil(waitEnd, wait);
        } else {
            loop.waitUntil(waitEnd);
        }
        if (rules.stopAfterWait && stopNow(loop, rules)) {
            r.end = WriteEnd::Stopped;
            return r;
        }
    }
    r.end = WriteEnd::Done;
    return r;
}

// The queue is looked at before the clock, so a queue found empty after the deadline still counts
// as success.
int drainOutput(SerialPort& port, const DrainRules& rules) {
    vexil::EventLoop& loop = port.eventLoop();
    const long baud = std::max(rules.baud, 1L);
    const vexil::TickMs deadline = rules.deadlineMs > 0 ? loop.clock().ticks() + rules.deadlineMs : kNoDeadline;
    while (true) {
        const int queued = port.transmitUsed();
        // Tested ahead of the negative codes, so a driver that cannot tell is not reported as a
        // failure.
        if (queued == kNotSupported || queued == 0) return kSuccess;
        if (queued < 0) return queued;
        const vexil::TickMs now = loop.clock().ticks();
        if (now >= deadline) return kTransmitFull;
        // The pause is an estimate capped at 100 ms, so a long queue takes several rounds.
        loop.waitUntil(std::min(deadline, now + queuePauseMs(queued, baud, rules.bitsPerByte)));
        if (loop.quitting()) return kGeneralFailure;
    }
}

}  // namespace vexil::ports::serial
