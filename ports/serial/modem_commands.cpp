/*
 * Builds Hayes command texts and sends them through a serial port. The command functions check
 * their values and meet in modemCommand, which sends the text and then returns at once, pauses or
 * reads reply lines, by the library's response mode. Dialling goes its own way and only sends.
 */
#include "ports/serial/modem_commands.h"

#include <algorithm>
#include <string>

#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_io.h"
#include "ports/serial/serial_library.h"
#include "ports/serial/serial_wait.h"

namespace vexil::ports::serial {

namespace {

constexpr int kCr = 13;
constexpr int kLf = 10;

int store(SerialPort& port, int code) {
    port.setStatus(code);
    return code;
}

// Without a NUL, find gives npos, and min turns that into the full size.
std::string_view upToNul(std::string_view text) { return text.substr(0, std::min(text.size(), text.find('\0'))); }

// Reads reply lines until one equals `expected` or `deadline` passes.
int awaitReply(SerialPort& port, const std::string& expected, vexil::TickMs deadline) {
    char line[kModemLineBuffer];
    while (true) {
        std::size_t length = 0;
        while (true) {
            const vexil::TickMs now = loopNow(port);
            // Worked out anew for each character, so the deadline covers the whole wait and not a
            // single line; once it has passed, the read gets 0 and not a negative time.
            const long left = now >= deadline ? 0 : static_cast<long>(deadline - now);
            const int c = readCharTimed(port, left);
            if (c == kNothingReceived) return store(port, kModemNoReply);
            if (c < 0) return c;
            if (c == kLf) continue;
            if (c == kCr) break;
            line[length++] = static_cast<char>(c);
            // Stops at 39 characters, so the next store stays inside the buffer; the rest of a
            // long line is read as a new line.
            if (length == kModemLineBuffer - 1) break;
        }
        // Lines that differ are dropped and reading goes on: CR LF "OK" CR gives first an empty
        // line, then the match.
        if (std::string_view(line, length) == expected) return delay(port, kModemSettleMs);
    }
}

}  // namespace

int modemCommand(SerialPort& port, std::string_view text) {
    const int sent = writeStringAndWait(port, upToNul(text), kCr);
    if (sent < 0) return sent;
    const long mode = modemResponseMode();
    if (mode == 0) return store(port, kSuccess);
    if (mode > 0) return delay(port, mode);
    const std::string& expected = expectedModemReply();
    if (expected.empty()) return store(port, kSuccess);
    // The time starts after the command has been sent: mode -3000 allows 3000 ms from here.
    return awaitReply(port, expected, deadlineAfter(port, -mode));
}

int modemReset(SerialPort& port) { return modemCommand(port, "ATZ"); }

int modemEcho(SerialPort& port, int value) {
    if (value != 0 && value != 1) return store(port, kInvalidArgument);
    return modemCommand(port, "ATE" + std::to_string(value));
}

int modemFSetting(SerialPort& port, int value) {
    if (value != 0 && value != 1) return store(port, kInvalidArgument);
    return modemCommand(port, "ATF" + std::to_string(value));
}

int modemSetRegister(SerialPort& port, int reg, int value) {
    const std::string text = "ATS" + std::to_string(reg) + "=" + std::to_string(value);
    // "ATS7=" takes 5 of the 11 characters, which leaves 6 for the value.
    if (text.size() > kMaxRegisterCommand) return store(port, kInvalidArgument);
    return modemCommand(port, text);
}

int modemWaitForCarrier(SerialPort& port, int seconds) { return modemSetRegister(port, 7, seconds); }

int modemDial(SerialPort& port, std::string_view number) {
    const char* prefix = port.dialMode() == SerialPort::kDialTone    ? "ATDT"
                         : port.dialMode() == SerialPort::kDialPulse ? "ATDP"
                                                                     : "ATD";
    const std::string text = prefix + std::string(upToNul(number));
    // The prefix counts too, so "ATDT" leaves 45 characters for the number and "ATD" 46.
    if (text.size() > kMaxDialCommand) return store(port, kInvalidArgument);
    return writeStringAndWait(port, text, kCr);
}

}  // namespace vexil::ports::serial
