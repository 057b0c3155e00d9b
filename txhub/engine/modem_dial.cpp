#include "txhub/engine/modem_dial.h"

#include <array>
#include <cctype>
#include <optional>

#include "ports/serial/modem_commands.h"
#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_io.h"
#include "ports/serial/serial_library.h"
#include "ports/serial/serial_wait.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

namespace serial = ::vexil::ports::serial;

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The next line of the modem's reply that is not empty, read until
// `deadline` (the library's tick count). What came when time ran out, or
// 80 characters without a line end, count as a line too. nullopt when
// nothing came, or the port failed.
std::optional<std::string> readReplyLine(serial::SerialPort& port, TickMs deadline) {
    std::array<char, kDialReplyBufferSize> buffer{};
    while (true) {
        const TickMs now = serial::loopNow(port);
        if (now >= deadline) return std::nullopt;
        const long left = static_cast<long>(deadline - now);
        buffer.fill('\0');
        const int code = serial::readString(port, buffer.data(), buffer.size(), serial::kTermNone, left);
        const std::string line(buffer.data(), static_cast<std::size_t>(std::max<long>(port.count(), 0)));
        if (code == serial::kSuccess) {
            if (line.empty()) continue;  // the CR LF in front of a verbose reply
            return line;
        }
        if ((code == serial::kNothingReceived || code == serial::kStringFull) && !line.empty()) return line;
        return std::nullopt;
    }
}

std::string readDialReply(serial::SerialPort& port) {
    std::optional<std::string> line = readReplyLine(port, serial::deadlineAfter(port, kDialReplyMs));
    // A modem that kept its echo sends the dial command back first.
    if (line && line->find("CONNECT") == std::string::npos && line->find("ATDT") != std::string::npos)
        line = readReplyLine(port, serial::deadlineAfter(port, kDialReplyMs));
    return line.value_or(std::string());
}

}  // namespace

int classifyModemReply(std::string_view reply) {
    if (reply.find("CONNECT") != std::string_view::npos) return kStrConnected;
    if (equalsIgnoringCase(reply, "NO ANSWER")) return kStrNoAnswer;
    if (equalsIgnoringCase(reply, "BUSY")) return kStrBusy;
    if (equalsIgnoringCase(reply, "NO DIALTONE")) return kStrNoDialtone;
    if (equalsIgnoringCase(reply, "NO CARRIER")) return kStrNoCarrier;
    return kStrUnknownError;
}

DialOutcome logDialOutcome(LinkObserver* observer, DialOutcome outcome) {
    if (observer) observer->logLine("Status:\t" + std::string(resourceString(outcome.textId)));
    return outcome;
}

DialOutcome dialModem(serial::SerialPort& port, const SendJob& job, EventLoop* loop, LinkObserver* observer) {
    DialOutcome out;
    const std::string number = job.dialPrefix + job.address;

    // Each command waits up to a second for "OK"; one that gets none is no
    // error here: only the answer to the dial decides.
    serial::setModemResponse(kModemReplyWaitMs, std::nullopt);
    serial::modemReset(port);
    serial::modemEcho(port, 0);
    serial::modemFSetting(port, 1);
    serial::modemWaitForCarrier(port, kCarrierWaitSeconds);
    if (!job.modemInitString.empty()) serial::modemCommand(port, job.modemInitString);
    if (loop) loop->delay(kBeforeDialMs);
    else serial::delay(port, static_cast<long>(kBeforeDialMs));

    serial::drainReceive(port);
    port.setDialMode(serial::SerialPort::kDialTone);
    if (serial::modemDial(port, number) >= 0) out.reply = readDialReply(port);
    out.textId = classifyModemReply(out.reply);
    out.connected = out.textId == kStrConnected;
    return logDialOutcome(observer, std::move(out));
}

int hangUpModem(serial::SerialPort& port) {
    auto drain = [&port] { serial::writeStringAndWait(port, {}, serial::kTermNone); };
    drain();
    static constexpr std::uint8_t kEscape[] = {'+', '+', '+'};
    port.write(kEscape, sizeof kEscape);
    drain();
    return serial::modemCommand(port, "ATH0");
}

DialOutcome dialModem(SiteLink& link) {
    if (!link.link || !link.job) return logDialOutcome(link.observer, DialOutcome{});
    return link.link->dial(*link.job, link.observer);
}

int hangUpModem(SiteLink& link) { return link.link ? link.link->hangUp() : serial::kSuccess; }

}  // namespace vexil::txhub
