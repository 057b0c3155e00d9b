#include "txhub/engine/serial_link.h"

#include <algorithm>
#include <array>

#include <poll.h>

#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_io.h"
#include "ports/serial/serial_library.h"
#include "ports/serial/serial_write_all.h"
#include "signproto/control.h"
#include "txhub/engine/modem_dial.h"
#include "txhub/engine/sign_check.h"
#include "txhub/jobs/link_kind.h"
#include "txhub/jobs/operator_prompt.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

namespace serial = ::vexil::ports::serial;

namespace {

// Driver queue sizes: set once as the port library's own, then as the run opens with.
constexpr int kFirstReceiveSize = 1024;
constexpr int kFirstTransmitSize = 5120;
constexpr int kOpenQueueSize = 5000;
// Serial lines are always opened with two stop bits.
constexpr int kStopBits = 2;
// How long one wait for room in a full serial queue lasts before trying again.
constexpr TickMs kSerialRoomWaitMs = 100;
// How much of a modem's talk is kept to look for "NO CARRIER".
constexpr std::size_t kCarrierTailLength = 32;
constexpr std::string_view kNoCarrier = "NO CARRIER";
constexpr char kEot = 0x04;

const std::uint8_t* asBytes(const char* p) { return reinterpret_cast<const std::uint8_t*>(p); }

}  // namespace

const LinkTraits& SerialLink::traits() const {
    static constexpr LinkTraits kTraits{.preamble = true, .elapsedSpansJob = true};
    return kTraits;
}

bool SerialLink::open(const SendJob& job) {
    const std::string name = linkPortName(job);
    serial::setBufferSizes(kFirstReceiveSize, kFirstTransmitSize);
    serial::setBufferSizes(kOpenQueueSize, kOpenQueueSize);
    auto openPort = [this, &job] {
        return serial::openPort(job.portCode - 1, job.baudRate, job.parity, job.dataBits, kStopBits, &loop_);
    };
    serial::SerialPort* port = openPort();
    // What the operator can act on (access, a missing device, the program
    // that holds the port), kept from the last attempt: a port that is in use
    // or denied is closed before the question.
    std::string cause;
    while (port->status() == serial::kPortInUse) {
        cause = port->openCause();
        port->close();
        port = nullptr;
        // The question waits with the loop running: the operator may remove
        // the job meanwhile, which the run sees through its terminate flag.
        if (prompt_.askAbortRetryIgnore("Port " + name + " is in use...") != BusyAnswer::Retry) break;
        port = openPort();
    }
    if (!port || port->status() < 0) {
        std::string text = formatResource(resourceString(kStrUnableToOpenPort), name);
        if (port) {
            cause = port->openCause();
            keepFailure(serial::portFailure(*port, port->status()));
            port->close();
        }
        // The cause follows on a line of its own.
        if (!cause.empty()) text += "\n" + cause;
        prompt_.showError(text);
        return false;
    }
    port_ = port;
    carrierTail_.clear();
    clearFailure();
    return true;
}

void SerialLink::close() {
    if (!port_) return;
    if (inUse_ > 0) {
        closeWhenIdle_ = true;
        return;
    }
    closeNow();
}

void SerialLink::closeNow() {
    closeWhenIdle_ = false;
    if (!port_) return;
    port_->close();
    port_ = nullptr;
}

bool SerialLink::portFailed() {
    const int err = port_ ? port_->systemError() : 0;
    const int code = port_ ? port_->status() : serial::kNotPresent;
    return keepFailure(err != 0 ? ports::LinkError::system(err, code) : ports::LinkError::library(code));
}

bool SerialLink::sendBlock(std::string_view data) {
    if (!isOpen()) return keepFailure(ports::LinkError::library(serial::kNotPresent));
    InUse use(*this);
    // A full queue is waited on 100 ms at a time, so a removal or the
    // program's end is seen soon; a line that takes nothing for a long time
    // is given up.
    serial::WriteAllRules rules;
    rules.stallMs = kSerialStallMs;
    rules.roomWaitMs = kSerialRoomWaitMs;
    rules.stopRequested = [this] { return closeWhenIdle_; };
    rules.stopAfterWait = false;
    const serial::WriteAllResult sent = serial::writeAll(*port_, data, rules);
    if (sent.moved >= data.size()) return true;
    return portFailed();
}

bool SerialLink::sendText(std::string_view text) {
    if (!isOpen()) return false;
    InUse use(*this);
    // Cut at the first NUL, as a text would be.
    const bool sent = serial::writeString(*port_, text.substr(0, text.find('\0')), serial::kTermNone) >= 0;
    if (!sent) portFailed();
    return drain() && sent;
}

bool SerialLink::sendPreamble() {
    if (!isOpen()) return true;
    // The preamble's write has no result of its own: the packet behind it decides.
    const std::string zeros = signproto::preamble();
    port_->write(asBytes(zeros.data()), zeros.size());
    return true;
}

bool SerialLink::drain() {
    if (!isOpen()) return true;
    InUse use(*this);
    // An empty write-string-and-wait sends nothing and waits, with the event
    // loop running, until the queue has gone out.
    if (serial::writeStringAndWait(*port_, {}, serial::kTermNone) >= 0) return true;
    return portFailed();
}

long SerialLink::queuedOutput() { return isOpen() ? port_->transmitUsed() : 0; }

void SerialLink::dropInput() {
    if (isOpen()) serial::drainReceive(*port_);
}

std::string SerialLink::readAnswer() {
    // The first byte within 5 s, zero bytes passed over at up to 2 s each,
    // then the rest up to EOT within 2 s. At most 80 characters.
    if (!isOpen()) return {};
    InUse use(*this);
    int c = serial::readCharTimed(*port_, kFirstReplyByteMs);
    while (c == 0 && !closeWhenIdle_) c = serial::readCharTimed(*port_, kReplyByteMs);
    if (c < 0 || closeWhenIdle_) return {};
    std::string answer(1, static_cast<char>(c));
    if (c == kEot) return answer;
    std::array<char, kReplyBufferSize - 1> rest{};
    serial::readString(*port_, rest.data(), rest.size(), kEot, kReplyByteMs);
    const long stored = port_->count();
    if (stored > 0) answer.append(rest.data(), static_cast<std::size_t>(std::min<long>(stored, rest.size() - 1)));
    return answer;
}

int SerialLink::waitDescriptor() const { return isOpen() ? port_->waitDescriptor() : -1; }

bool SerialLink::carrierLost(TickMs listenMs) {
    if (!isOpen()) return false;
    InUse use(*this);
    if (listenMs > 0 && port_->receiveUsed() <= 0) {
        const int fd = port_->waitDescriptor();
        if (fd >= 0) {
            std::array<WaitFd, 1> wait{WaitFd{fd, POLLIN, 0}};
            loop_.waitFor(listenMs, wait);
        }
    }
    // In data mode the sign says nothing unasked; what comes now is the
    // modem's own talk.
    std::array<std::uint8_t, 64> bytes{};
    while (port_->receiveUsed() > 0) {
        if (port_->read(bytes.data(), bytes.size()) < 0) break;
        const long n = port_->count();
        if (n <= 0) break;
        carrierTail_.append(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(n));
        if (carrierTail_.size() > kCarrierTailLength) carrierTail_.erase(0, carrierTail_.size() - kCarrierTailLength);
    }
    return carrierTail_.find(kNoCarrier) != std::string::npos;
}

DialOutcome SerialLink::dial(const SendJob& job, LinkObserver* observer) {
    if (!isOpen()) return SignLink::dial(job, observer);
    InUse use(*this);
    return dialModem(*port_, job, &loop_, observer);
}

int SerialLink::hangUp() {
    if (!isOpen()) return serial::kSuccess;
    InUse use(*this);
    return hangUpModem(*port_);
}

bool SerialLink::lineGone() const { return lastFailure().result == serial::kNotPresent; }

std::string SerialLink::failureText() const { return std::string(kLinkLostText) + causeLine(lastFailure()); }

}  // namespace vexil::txhub
