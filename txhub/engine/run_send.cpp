// Sending one file: the lead-in per link type, the block loop, pager pacing,
// and the signs that the link failed while the file went out.
#include "txhub/engine/comm_run.h"

#include "signproto/control.h"
#include "txhub/app/resources.h"
#include "txhub/app/send_job.h"

#include <algorithm>

namespace vexil::txhub {

void CommRun::sendFile(std::istream& file, long& counter) {
    // The progress tick; clearing the sign's errors; "Sending . . .".
    host_.startProgressTicker();
    // The link's lead-in (a TCP/IP link connects to the site's port) comes
    // first, so that the clear-errors packets already find the sign.
    if (!signLink_->beginFile(*link_.job)) {
        linkFailed(signLink_->failureText());
        return;
    }
    if (host_.errorCheck() && !link_.isWireless()) check_.clearErrors(link_, file);
    status(resourceString(kStrSending));
    sendingFile_ = true;
    sendBlocks(file, counter);
}

void CommRun::sendBlocks(std::istream& file, long& counter) {
    const SendJob& job = *link_.job;
    const bool wireless = job.wireless != 0;
    // A pager's packet size, within what the transfer buffer holds.
    const std::size_t block =
        wireless ? static_cast<std::size_t>(std::clamp(job.packetSize, 1, static_cast<int>(kBlockSize)))
                 : std::max<std::size_t>(signLink_->traits().fileBlock, 1);
    if (buffer_.size() < block + 1) buffer_.assign(std::max(block + 1, kTransferBufferSize), '\0');
    loopServedAt_ = loop_.clock().ticks();
    sentSinceServed_ = 0;

    // The lead-in (after the link's own in sendFile): the pager header, or
    // the preamble on a link that wants one.
    if (wireless) {
        sendPagerText(job.pagerHeaderBytes.value_or(job.pagerHeader));
    } else if (signLink_->traits().preamble && !signLink_->sendBlock(signproto::preamble())) {
        blockFailed();
        return;
    }

    while (true) {
        file.read(buffer_.data(), static_cast<std::streamsize>(block));
        const std::size_t n = static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0));
        buffer_[n] = '\0';
        if (!sendSlices(buffer_.data(), n, counter)) return;
        if (!signLink_->drain()) {
            deviceGone_ = true;
            linkFailed(signLink_->failureText());
            return;
        }
        if (job.modem != 0 && signLink_->carrierLost(0)) {
            linkFailed(std::string(kCarrierLostText));
            return;
        }
        if (wireless) {
            sendPagerText(job.pagerTrailerBytes.value_or(job.pagerTrailer));
            waitPacketDelay(job.packetDelay);
            if (n < block) return;
            if (!host_.terminateRequested()) sendPagerText(job.pagerHeaderBytes.value_or(job.pagerHeader));
        }
        if (n < block || host_.terminateRequested()) return;
    }
}

bool CommRun::sendBlock(const char* bytes, std::size_t length) {
    if (loop_.quitting()) {
        linkFailed(std::string(kLinkLostText));
        return false;
    }
    if (length == 0) return true;
    if (signLink_->sendBlock(std::string_view(bytes, length))) return true;
    // A send that the operator's removal stopped is no failure of the link.
    if (!host_.terminateRequested()) blockFailed();
    return false;
}

bool CommRun::sendSlices(const char* bytes, std::size_t length, long& counter) {
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(length - at, kSendSliceSize);
        if (!sendBlock(bytes + at, n)) return false;
        counter += static_cast<long>(n);
        at += n;
        serveLoopWhenDue(n);
        if (at < length && host_.terminateRequested()) return false;
    } while (at < length);
    return true;
}

void CommRun::serveLoopWhenDue(std::size_t sent) {
    sentSinceServed_ += sent;
    if (sentSinceServed_ < kServeLoopBytes && loop_.clock().ticks() - loopServedAt_ < kServeLoopMs) return;
    loop_.dispatchPending();
    loopServedAt_ = loop_.clock().ticks();
    sentSinceServed_ = 0;
}

void CommRun::blockFailed() {
    deviceGone_ = signLink_->lineGone();
    linkFailed(signLink_->failureText());
}

void CommRun::sendPagerText(const std::string& text) {
    if (text.empty()) return;
    sendLinkText(link_, text);
}

void CommRun::waitPacketDelay(int seconds) {
    // The next pager packet waits for the delay's deadline; the operator's
    // removal of the job is seen within kTerminateCheckMs meanwhile.
    const TickMs deadline = loop_.clock().ticks() + static_cast<TickMs>(std::max(seconds, 0)) * 1000;
    while (loop_.clock().ticks() < deadline && !host_.terminateRequested() && !loop_.quitting())
        loop_.waitUntil(std::min(deadline, loop_.clock().ticks() + kTerminateCheckMs));
}

void CommRun::linkFailed(std::string text) {
    if (linkFailed_) return;
    linkFailed_ = true;
    failureText_ = std::move(text);
}

}  // namespace vexil::txhub
