// Sending one file: the lead-in per link type, the block loop, pager pacing,
// and the signs that the link failed while the file went out.
#include "txhub/engine/comm_run.h"

#include "ports/serial/serial_codes.h"
#include "signproto/control.h"
#include "txhub/app/resources.h"
#include "txhub/app/send_job.h"
#include "txhub/app/txhub_view.h"
#include "txhub/engine/strings.h"

#include <algorithm>
#include <array>

#include <poll.h>

namespace vexil::txhub {

namespace serial = ::vexil::ports::serial;

namespace {

// How long one wait for room in a full serial queue lasts before trying again.
constexpr TickMs kSerialRoomWaitMs = 100;
// How much of a modem's talk is kept to look for "NO CARRIER".
constexpr std::size_t kCarrierTailLength = 32;
constexpr std::string_view kNoCarrier = "NO CARRIER";

const std::uint8_t* asBytes(const char* p) { return reinterpret_cast<const std::uint8_t*>(p); }

}  // namespace

void CommRun::sendFile(std::istream& file, long& counter) {
    CTxhubView::RunState& run = view_.run();
    // The progress tick; clearing the sign's errors; "Sending . . .".
    view_.setTimer1(1000);
    // The TCP lead-in (the site's port, and an empty text that connects)
    // comes first, so that the clear-errors packets already find the sign.
    if (link_.isTcp()) {
        tcp_->setPort(static_cast<std::uint16_t>(link_.job->ipPort));
        if (!tcp_->sendText("")) {
            link_.socketError = tcp_->lastError();
            linkFailed(socketErrorText(link_.socketError));
            return;
        }
    }
    if (run.errorCheck && !link_.isWireless()) check_.clearErrors(link_, file);
    status(resourceString(kStrSending));
    run.sendingFile = true;
    sendBlocks(file, counter);
}

void CommRun::sendBlocks(std::istream& file, long& counter) {
    CTxhubView::RunState& run = view_.run();
    const SendJob& job = *link_.job;
    const bool wireless = job.wireless != 0;
    // A pager's packet size, within what the transfer buffer holds.
    const std::size_t block =
        wireless ? static_cast<std::size_t>(std::clamp(job.packetSize, 1, static_cast<int>(kBlockSize))) : kBlockSize;
    if (buffer_.size() < kTransferBufferSize) buffer_.assign(kTransferBufferSize, '\0');

    // The lead-in (after the TCP connection of sendFile): the pager header,
    // or the serial preamble.
    if (wireless) {
        sendPagerText(job.pagerHeaderBytes.value_or(job.pagerHeader));
    } else if (link_.serial) {
        const std::string zeros = signproto::preamble();
        if (!writeSerial(asBytes(zeros.data()), zeros.size())) return;
    }

    while (true) {
        file.read(buffer_.data(), static_cast<std::streamsize>(block));
        const std::size_t n = static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0));
        buffer_[n] = '\0';
        if (!sendBlock(buffer_.data(), n)) return;
        counter += static_cast<long>(n);
        if (link_.serial && !waitTransmitEmpty(link_)) {
            deviceGone_ = true;
            linkFailed(std::string(kLinkLostText));
            return;
        }
        if (job.modem != 0 && carrierLost(0)) {
            linkFailed(std::string(kCarrierLostText));
            return;
        }
        if (wireless) {
            sendPagerText(job.pagerTrailerBytes.value_or(job.pagerTrailer));
            run.packetDelayCountdown = job.packetDelay;
            waitPacketDelay();
            if (n < block) return;
            if (!run.terminate) sendPagerText(job.pagerHeaderBytes.value_or(job.pagerHeader));
        }
        if (n < block || run.terminate) return;
    }
}

bool CommRun::sendBlock(const char* bytes, std::size_t length) {
    if (loop_.quitting()) {
        linkFailed(std::string(kLinkLostText));
        return false;
    }
    if (length == 0) return true;
    if (link_.isTcp()) return sendTcpBytes(bytes, length);
    if (link_.serial) return writeSerial(asBytes(bytes), length);
    if (link_.printerPort != 0) {
        if (printer_.sendBlock(link_.printerPort, nullptr, asBytes(bytes), length) == 1) return true;
        linkFailed(std::string(kPrinterFailedText));
        return false;
    }
    linkFailed(std::string(kLinkLostText));
    return false;
}

bool CommRun::writeSerial(const std::uint8_t* bytes, std::size_t length) {
    serial::SerialPort& port = *link_.serial;
    std::size_t done = 0;
    TickMs lastProgress = loop_.clock().ticks();
    while (done < length) {
        const int code = port.write(bytes + done, length - done);
        const std::size_t moved = static_cast<std::size_t>(std::max(port.count(), 0L));
        done += std::min(moved, length - done);
        if (code == serial::kSuccess) return true;
        if (code != serial::kTransmitFull) break;  // the device failed or went away
        // The queue is full: sleep until the device takes more, and give up
        // on a line that takes nothing for a long time.
        const TickMs now = loop_.clock().ticks();
        if (moved > 0) lastProgress = now;
        if (now - lastProgress >= kSerialStallMs || loop_.quitting()) break;
        const int fd = port.waitDescriptor();
        if (fd >= 0) {
            std::array<WaitFd, 1> wait{WaitFd{fd, POLLOUT, 0}};
            loop_.waitFor(kSerialRoomWaitMs, wait);
        } else {
            loop_.waitFor(kSerialRoomWaitMs);
        }
    }
    if (done >= length) return true;
    deviceGone_ = port.status() == serial::kNotPresent;
    linkFailed(std::string(kLinkLostText));
    return false;
}

bool CommRun::sendTcpBytes(const char* bytes, std::size_t length) {
    // The client sends text up to a zero byte. Zero bytes are filler to a
    // sign (passed over before a packet, ignored inside a text), so the runs
    // between them go out one after another and nothing else of the file is
    // cut off at a zero byte.
    const std::string_view data(bytes, length);
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t zero = std::min(data.find('\0', at), data.size());
        if (zero > at && !tcp_->sendText(data.substr(at, zero - at))) {
            link_.socketError = tcp_->lastError();
            loop_.dispatchPending();
            linkFailed(socketErrorText(link_.socketError));
            return false;
        }
        at = zero + 1;
    }
    loop_.dispatchPending();
    return true;
}

void CommRun::sendPagerText(const std::string& text) {
    if (text.empty()) return;
    sendLinkText(link_, text);
}

void CommRun::waitPacketDelay() {
    // The progress tick counts the delay down and wakes this wait at 0; the
    // deadline only bounds a wait whose tick went missing.
    CTxhubView::RunState& run = view_.run();
    while (run.packetDelayCountdown > 0 && !run.terminate && !loop_.quitting()) loop_.waitFor(1500);
    if (run.terminate) run.packetDelayCountdown = 0;
}

bool CommRun::carrierLost(TickMs listenMs) {
    if (!link_.serial) return false;
    serial::SerialPort& port = *link_.serial;
    if (listenMs > 0 && port.receiveUsed() <= 0) {
        const int fd = port.waitDescriptor();
        if (fd >= 0) {
            std::array<WaitFd, 1> wait{WaitFd{fd, POLLIN, 0}};
            loop_.waitFor(listenMs, wait);
        }
    }
    // In data mode the sign says nothing unasked; what comes now is the
    // modem's own talk.
    std::array<std::uint8_t, 64> bytes{};
    while (port.receiveUsed() > 0) {
        if (port.read(bytes.data(), bytes.size()) < 0) break;
        const long n = port.count();
        if (n <= 0) break;
        carrierTail_.append(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(n));
        if (carrierTail_.size() > kCarrierTailLength) carrierTail_.erase(0, carrierTail_.size() - kCarrierTailLength);
    }
    return carrierTail_.find(kNoCarrier) != std::string::npos;
}

void CommRun::linkFailed(std::string text) {
    if (linkFailed_) return;
    linkFailed_ = true;
    failureText_ = std::move(text);
}

}  // namespace vexil::txhub
