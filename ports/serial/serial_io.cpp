/*
 * Builds string writes, line reads, draining and delays out of the port's basic operations. The
 * waiting routines share one pattern: work out a deadline on the loop's clock, look at the port or
 * the clock, and sleep in idleUntil until there is reason to look again. A negative result from
 * idleUntil ends the wait. Where a driver cannot report its transmit queue, the status saved
 * beforehand is put back, so that kNotSupported does not hide the earlier result.
 */
#include "ports/serial/serial_io.h"

#include <algorithm>

#include "platform/event_loop.h"
#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_library.h"
#include "ports/serial/serial_wait.h"
#include "ports/serial/serial_write_all.h"

namespace vexil::ports::serial {

namespace {

constexpr int kCr = 13;
constexpr int kLf = 10;

bool validTerminator(int terminator) { return terminator >= -2 && terminator <= 255; }

int store(SerialPort& port, int code) {
    port.setStatus(code);
    return code;
}

}  // namespace

int writeString(SerialPort& port, std::string_view text, int terminator) {
    if (!validTerminator(terminator)) return store(port, kInvalidArgument);
    port.setCount(0);
    // Without a NUL, find gives npos and min keeps the whole text; the four bytes A, B, NUL, C are
    // cut to two.
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    int code = port.write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (code < 0) return store(port, code);
    if (terminator >= 0) {
        code = port.writeChar(static_cast<std::uint8_t>(terminator));
    } else if (terminator == kTermCrLf) {
        const std::uint8_t crlf[] = {kCr, kLf};
        code = port.write(crlf, sizeof crlf);
    }
    return store(port, code);
}

int writeStringAndWait(SerialPort& port, std::string_view text, int terminator) {
    const int code = writeString(port, text, terminator);
    if (code < 0) return code;
    while (true) {
        const int before = port.status();
        const int queued = port.transmitUsed();
        if (queued == kNotSupported) {
            port.setStatus(before);
            break;
        }
        if (queued <= 0) break;
        // The pause is worked out anew each round from the bytes still queued, so it follows the
        // queue as it empties.
        const int idle = idleUntil(port, deadlineAfter(port, queuePauseMs(queued, lineSpeed(port), 10)), false);
        if (idle < 0) return store(port, idle);
    }
    return code;
}

int transmitEmpty(SerialPort& port) {
    const int before = port.status();
    const int queued = port.transmitUsed();
    if (queued == kNotSupported) {
        port.setStatus(before);
        return 1;
    }
    if (queued < 0) return queued;
    return queued == 0 ? 1 : 0;
}

int drainReceive(SerialPort& port) {
    std::uint8_t scratch[64];
    while (true) {
        const int code = port.read(scratch, sizeof scratch);
        if (code == kNothingReceived) break;
        if (code < 0) return code;
        // A read that succeeds with no bytes also means nothing is left; without this check the
        // loop could go on for ever.
        if (port.count() == 0) break;
    }
    return store(port, kSuccess);
}

int readCharTimed(SerialPort& port, long timeoutMs) {
    const vexil::TickMs deadline = deadlineAfter(port, timeoutMs);
    while (true) {
        const int used = port.receiveUsed();
        // A negative count leaves the loop too, so that readChar reports the failure. The queue is
        // checked before the clock, so a waiting byte is returned even when the deadline has
        // passed.
        if (used != 0) break;
        if (loopNow(port) >= deadline) return store(port, kNothingReceived);
        if (const int idle = idleUntil(port, deadline, true); idle < 0) return store(port, idle);
    }
    return port.readChar();
}

int readString(SerialPort& port, char* buffer, std::size_t size, int terminator, long timeoutMs) {
    if (size < 2 || !validTerminator(terminator) || !buffer) {
        if (buffer && size > 0) buffer[0] = '\0';
        port.setCount(0);
        return store(port, kInvalidArgument);
    }
    const std::size_t room = size - 1;
    const vexil::TickMs deadline = deadlineAfter(port, timeoutMs);
    std::size_t stored = 0;
    bool heldCr = false;
    int code = kSuccess;

    // Stores first, then answers whether there is still room. With size 4 the third character
    // makes it false, so the read ends with kStringFull without looking for a terminator.
    auto put = [&](int c) {
        buffer[stored++] = static_cast<char>(c);
        return stored < room;
    };

    while (true) {
        const int c = port.readChar();
        // This code is negative as well, so it has to be handled before the general error test
        // below.
        if (c == kNothingReceived) {
            if (loopNow(port) >= deadline) {
                // The held CR fits here, because a full buffer has already ended the loop.
                if (heldCr && terminator >= 0) put(kCr);
                code = kNothingReceived;
                break;
            }
            if (const int idle = idleUntil(port, deadline, true); idle < 0) {
                code = idle;
                break;
            }
            continue;
        }
        if (c < 0) {
            code = c;
            break;
        }
        // A held CR is settled by the byte after it. With terminator -1, "A CR B" stores all three
        // bytes, while "CR CR LF" stores one CR and holds the second until LF ends the line.
        if (heldCr) {
            heldCr = false;
            if (c == kLf && terminator < 0) break;  // CR LF: the line is complete
            if (!put(kCr)) {
                code = kStringFull;
                break;
            }
        }
        // The terminator is looked at before a CR is held back, so a read
        // that ends at CR (terminator 13) does end there.
        if (c == terminator) break;
        if (c == kCr) {
            heldCr = true;
            continue;
        }
        if (!put(c)) {
            code = kStringFull;
            break;
        }
    }
    buffer[stored] = '\0';
    port.setCount(static_cast<long>(stored));
    return store(port, code);
}

int delay(SerialPort& port, long ms) {
    // Negative times become 0, since -1 would otherwise mean waiting for ever. Pending events are
    // dispatched even then.
    const vexil::TickMs deadline = deadlineAfter(port, std::max(ms, 0L));
    port.eventLoop().dispatchPending();
    while (loopNow(port) < deadline) {
        if (const int idle = idleUntil(port, deadline, false); idle < 0) return store(port, idle);
    }
    return store(port, kSuccess);
}

}  // namespace vexil::ports::serial
