// The printer link of a job: LPT1-LPT3 (port codes 5-7). Opening maps the
// port to the job's print queue when the job names one (the redirection the
// port had before is kept and given back when the link closes); blocks and
// packets go out by pass-through, one raw job each. No answer comes back.
#pragma once

#include <string>

#include "ports/printer/netuse_connections.h"
#include "ports/printer/printer_messages.h"
#include "ports/printer/printer_output.h"
#include "txhub/engine/sign_link.h"

namespace vexil::txhub {

class PrinterLink final : public SignLink, private ports::MessageSink {
public:
    /// `prompt` shows the network error messages of a mapping; it must
    /// outlive the link.
    PrinterLink(const ports::PrinterSettings& settings, OperatorPrompt& prompt);
    ~PrinterLink() override { close(); }

    const LinkTraits& traits() const override;
    /// Maps the port to the job's address when it has one. A mapping that
    /// fails is shown to the operator; the port is used as it is (true).
    bool open(const SendJob& job) override;
    bool isOpen() const override { return port_ != 0; }
    void close() override;

    bool sendBlock(std::string_view bytes) override;
    /// False for an empty text: a pass-through needs bytes.
    bool sendText(std::string_view text) override;

    std::string failureText() const override;

private:
    // ports::MessageSink: the network error messages of a mapping.
    int showMessage(std::string_view text) override;
    bool passThrough(std::string_view bytes);

    OperatorPrompt& prompt_;
    ports::PrinterOutput output_;
    ports::NetUse netUse_;
    int port_ = 0;              ///< 5-7 while open
    std::string savedMapping_;  ///< the port's redirection before the job mapped it (99 bytes at most)
};

}  // namespace vexil::txhub
