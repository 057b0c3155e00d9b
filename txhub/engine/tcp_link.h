// The TCP/IP link of a job: one TcpClient to the site's IP address, made when
// the link opens and closed at the job's end. Each file first sets the site's
// port and connects (an empty text); blocks and packets go out as text. A
// failed send or receive is kept, as the socket error of the job, until the
// next error check reports it ("Socket Error: %d", with its cause on the
// line below) and clears it.
#pragma once

#include <memory>

#include "ports/tcp/tcp_client.h"
#include "txhub/engine/sign_link.h"

namespace vexil::txhub {

class TcpLink final : public SignLink {
public:
    /// `loop` and `prompt` must outlive the link. `sharedThread`: other
    /// links run on this thread, so the close waits for the unsent bytes on
    /// the loop (TcpClient::closeWhenSent) instead of in the system call.
    TcpLink(EventLoop& loop, OperatorPrompt& prompt, bool sharedThread = false)
        : loop_(loop), prompt_(prompt), sharedThread_(sharedThread) {}
    ~TcpLink() override { close(); }

    const LinkTraits& traits() const override;
    /// Makes the client for the job's IP address and its socket; the
    /// connection follows with the first file (beginFile).
    bool open(const SendJob& job) override;
    bool isOpen() const override { return client_ != nullptr; }
    void close() override;

    bool beginFile(const SendJob& job) override;
    /// Blocks go as text: the runs between NUL bytes one after another.
    bool sendBlock(std::string_view bytes) override;
    /// The same runs, sent from the file's pages.
    bool sendFileBlock(std::string_view bytes, int fd, long at) override;
    bool sendText(std::string_view text) override;
    std::string readAnswer() override;
    int waitDescriptor() const override { return client_ ? client_->nativeHandle() : -1; }

    /// "Socket Error: %d" with the kept error, and the cause line naming the
    /// peer ("\r\n\t\tCause: connection refused by 127.0.0.1:3001").
    std::string failureText() const override;

private:
    /// Keeps the client's last error as the job's socket error; returns false.
    bool clientFailed();

    EventLoop& loop_;
    OperatorPrompt& prompt_;
    std::unique_ptr<ports::TcpClient> client_;
    bool sharedThread_ = false;
    bool connectFailed_ = false;  ///< the last file's lead-in did not connect
};

}  // namespace vexil::txhub
