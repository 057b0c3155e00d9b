#include "txhub/engine/file_sender.h"

#include <algorithm>

#include "signproto/control.h"
#include "txhub/engine/link_session.h"
#include "txhub/engine/sign_check.h"
#include "txhub/jobs/job_file.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

FileSender::FileSender(LinkSession& session, SignCheck& check, JobQueue& queue, RunClock& clock, LinkObserver& observer)
    : session_(session), check_(check), queue_(queue), clock_(clock), loop_(clock.loop()), observer_(observer) {}

void FileSender::prepare() { buffer_.assign(kTransferBufferSize, '\0'); }

void FileSender::release() {
    buffer_.clear();
    buffer_.shrink_to_fit();
}

void FileSender::send(JobFile& file, long& counter) {
    // The progress tick; clearing the sign's errors; "Sending . . .".
    clock_.startProgressTicker();
    // The link's own lead-in (a TCP/IP link connects to the site's port)
    // comes first, so that the clear-errors packets already find the sign.
    SignLink& link = session_.link();
    if (!link.beginFile(*session_.job())) {
        session_.failLeadIn(link.failureText());
        return;
    }
    if (queue_.errorCheck() && !session_.site().isWireless()) check_.clearErrors(session_.site(), file.stream());
    observer_.status(resourceString(kStrSending));
    sending_ = true;
    sendBlocks(file, counter);
    sending_ = false;
}

void FileSender::sendBlocks(JobFile& file, long& counter) {
    const SendJob& job = *session_.job();
    SignLink& link = session_.link();
    const bool wireless = job.wireless != 0;
    // A pager's packet size, within what the transfer buffer holds.
    // A link's large block (256 KiB over TCP/IP) is cut to the file's size
    // (at least kBlockSize): many links sent at once hold no more than their
    // files need.
    const std::size_t fileRoom = std::max<std::size_t>(static_cast<std::size_t>(std::max(file.size(), 0L)), kBlockSize);
    const std::size_t block =
        wireless ? static_cast<std::size_t>(std::clamp(job.packetSize, 1, static_cast<int>(kBlockSize)))
                 : std::clamp<std::size_t>(link.traits().fileBlock, 1, fileRoom);
    if (buffer_.size() < block + 1) buffer_.assign(std::max(block + 1, kTransferBufferSize), '\0');
    loopServedAt_ = loop_.clock().ticks();
    sentSinceServed_ = 0;

    // The file's own lead-in: the pager header, or the preamble on a link
    // that wants one.
    if (wireless) {
        sendPagerText(job.pagerHeaderBytes.value_or(job.pagerHeader));
    } else if (link.traits().preamble && !link.sendBlock(signproto::preamble())) {
        session_.failFromLink();
        return;
    }

    // The file from where its stream stands, each block read at its offset,
    // so that a link can send it from the file's own pages.
    long at = file.position();
    while (true) {
        const std::size_t n = file.readAt(at, buffer_.data(), block);
        buffer_[n] = '\0';
        if (!sendSlices(buffer_.data(), n, file.descriptor(), at, counter)) return;
        at += static_cast<long>(n);
        if (!link.drain()) {
            session_.deviceGone();
            session_.fail(link.failureText());
            return;
        }
        if (job.modem != 0 && link.carrierLost(0)) {
            session_.fail(std::string(kCarrierLostText));
            return;
        }
        if (wireless) {
            sendPagerText(job.pagerTrailerBytes.value_or(job.pagerTrailer));
            waitPacketDelay(job.packetDelay);
            if (n < block) return;
            if (!stopsAfterBlock()) sendPagerText(job.pagerHeaderBytes.value_or(job.pagerHeader));
        }
        if (n < block || stopsAfterBlock()) return;
    }
}

bool FileSender::sendBlock(const char* bytes, std::size_t length, int fd, long at) {
    if (loop_.quitting()) {
        session_.fail(std::string(kLinkLostText));
        return false;
    }
    if (length == 0) return true;
    if (session_.link().sendFileBlock(std::string_view(bytes, length), fd, at)) return true;
    // A send that the operator's removal stopped is no failure of the link.
    if (!queue_.terminateRequested()) session_.failFromLink();
    return false;
}

bool FileSender::sendSlices(const char* bytes, std::size_t length, int fd, long at, long& counter) {
    std::size_t done = 0;
    do {
        const std::size_t n = std::min(length - done, kSendSliceSize);
        if (!sendBlock(bytes + done, n, fd, at + static_cast<long>(done))) return false;
        counter += static_cast<long>(n);
        done += n;
        serveLoopWhenDue(n);
        if (done < length && stopsAfterBlock()) return false;
    } while (done < length);
    return true;
}

void FileSender::serveLoopWhenDue(std::size_t sent) {
    sentSinceServed_ += sent;
    if (sentSinceServed_ < kServeLoopBytes && loop_.clock().ticks() - loopServedAt_ < kServeLoopMs) return;
    loop_.dispatchPending();
    loopServedAt_ = loop_.clock().ticks();
    sentSinceServed_ = 0;
}

void FileSender::sendPagerText(const std::string& text) {
    if (text.empty()) return;
    sendLinkText(session_.site(), text);
}

void FileSender::waitPacketDelay(int seconds) {
    // The next pager packet waits for the delay's deadline; the operator's
    // removal of the job is seen within kTerminateCheckMs meanwhile.
    const TickMs deadline = loop_.clock().ticks() + static_cast<TickMs>(std::max(seconds, 0)) * 1000;
    while (loop_.clock().ticks() < deadline && !stopsAfterBlock() && !loop_.quitting())
        loop_.waitUntil(std::min(deadline, loop_.clock().ticks() + kTerminateCheckMs));
}

bool FileSender::stopsAfterBlock() const { return stopping_ || queue_.terminateRequested(); }

}  // namespace vexil::txhub
