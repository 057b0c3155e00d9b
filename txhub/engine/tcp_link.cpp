#include "txhub/engine/tcp_link.h"

#include <array>
#include <cstdio>
#include <new>
#include <span>

#include "ports/tcp/tcp_cause.h"
#include "txhub/engine/sign_check.h"
#include "txhub/jobs/operator_prompt.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

const LinkTraits& TcpLink::traits() const {
    static constexpr LinkTraits kTraits{.keepsFailureForCheck = true,
                                        .pagerClockTrailer = false,
                                        .connectsPerFile = true,
                                        .fileBlock = kSocketFileBlock};
    return kTraits;
}

bool TcpLink::open(const SendJob& job) {
    clearFailure();
    if (client_) return true;
    try {
        client_ = std::make_unique<ports::TcpClient>(job.ipAddress, loop_);
    } catch (const std::bad_alloc&) {
        prompt_.showError(kSocketMemoryFailed);
        return false;
    }
    if (!client_->create()) {
        std::string text(kSocketCreateFailed);
        if (const auto at = text.find("%d"); at != std::string::npos)
            text.replace(at, 2, std::to_string(client_->lastError()));
        prompt_.showError(text);
        client_.reset();
        return false;
    }
    return true;
}

void TcpLink::close() {
    connectFailed_ = false;
    if (!client_) return;
    if (sharedThread_) client_->closeWhenSent();
    else client_->close();
    client_.reset();
}

bool TcpLink::clientFailed() { return keepFailure(ports::withTcpCause(*client_)); }

bool TcpLink::beginFile(const SendJob& job) {
    // The site's port, and an empty text that connects, so that the
    // clear-errors packets already find the sign.
    // A file after one whose connection failed tries again on a socket of
    // its own: the client would take the failed one for connected.
    if (!client_) return false;
    if (connectFailed_) {
        auto fresh = std::make_unique<ports::TcpClient>(job.ipAddress, loop_);
        if (!fresh->create()) return keepFailure(ports::withTcpCause(*fresh));
        client_->close();
        client_ = std::move(fresh);
    }
    client_->setPort(static_cast<std::uint16_t>(job.ipPort));
    connectFailed_ = !client_->sendText("");
    return !connectFailed_ || clientFailed();
}

bool TcpLink::sendBlock(std::string_view data) { return sendFileBlock(data, -1, 0); }

bool TcpLink::sendFileBlock(std::string_view data, int fd, long offset) {
    // The client sends text up to a zero byte. Zero bytes are filler to a
    // sign (passed over before a packet, ignored inside a text), so the runs
    // between them go out one after another and nothing else of the file is
    // cut off at a zero byte. A block read from a file goes from the file's
    // pages, in the same runs, found by the one scan here.
    if (!client_) return false;
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t zero = std::min(data.find('\0', at), data.size());
        const std::string_view run = data.substr(at, zero - at);
        const bool sent =
            run.empty() || (fd >= 0 ? client_->sendFileBytes(run, fd, offset + static_cast<long>(at), stop_)
                                    : client_->sendBytes(run, stop_));
        if (!sent) {
            // Stopped by the operator's removal: no failure of the link.
            if (stopRequested()) return false;
            return clientFailed();
        }
        at = zero + 1;
    }
    // The run serves the event loop between blocks, by time (comm_run.h).
    return true;
}

bool TcpLink::sendText(std::string_view text) {
    if (!client_) return false;
    // Cut at the first NUL, as a text would be.
    const std::string owned(text.substr(0, text.find('\0')));
    const bool ok = client_->sendText(owned.c_str()) || clientFailed();
    loop_.dispatchPending();
    return ok;
}

std::string TcpLink::readAnswer() {
    if (!client_) return {};
    std::array<char, kReplyBufferSize> buffer{};
    if (!client_->receiveReply(std::span<char>(buffer))) {
        // A clean close by the sign, or a reply without its end mark, is no
        // socket error.
        if (client_->lastError() != 0) clientFailed();
        return {};
    }
    return std::string(buffer.data());
}

std::string TcpLink::failureText() const {
    // The client's failures carry their cause; a bare record has none to add.
    const ports::LinkError& failure = lastFailure();
    return socketErrorText(failure.code) + (failure.detail.empty() ? std::string() : causeLine(failure));
}

}  // namespace vexil::txhub
