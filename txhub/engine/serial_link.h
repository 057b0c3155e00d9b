// The serial link of a job: a direct line or a modem on COM1-COM4, through
// the serial-port library. It opens the port with the site's line settings
// (two stop bits always), asks the operator while the port is in use,
// writes file blocks with the event loop running while the queue is full,
// drains the transmit queue after each packet, reads the sign's answers,
// watches a modem's talk for "NO CARRIER", and dials and hangs up.
#pragma once

#include <cstddef>
#include <string>

#include "ports/serial/serial_port.h"
#include "txhub/engine/sign_link.h"

namespace vexil::txhub {

/// A serial write that makes no progress for this long counts as a lost link.
inline constexpr TickMs kSerialStallMs = 30'000;

class SerialLink final : public SignLink {
public:
    /// `loop` (every wait of the port) and `prompt` must outlive the link.
    SerialLink(EventLoop& loop, OperatorPrompt& prompt) : loop_(loop), prompt_(prompt) {}
    ~SerialLink() override { close(); }

    const LinkTraits& traits() const override;
    bool open(const SendJob& job) override;
    /// False once close() was asked for, also while an operation that waits
    /// on the port still runs.
    bool isOpen() const override { return port_ != nullptr && !closeWhenIdle_; }
    /// Closes the port; asked for inside one of this link's own waits (the
    /// main window releasing the port it was lent), the port closes when
    /// that operation returns, and the operation gives up at its next step.
    void close() override;

    bool sendBlock(std::string_view bytes) override;
    bool sendText(std::string_view text) override;
    bool sendPreamble() override;
    bool drain() override;
    long queuedOutput() override;
    void dropInput() override;
    std::string readAnswer() override;
    int waitDescriptor() const override;

    bool carrierLost(TickMs listenMs) override;
    DialOutcome dial(const SendJob& job, LinkObserver* observer) override;
    int hangUp() override;
    bool lineGone() const override;

    std::string failureText() const override;

private:
    /// Marks an operation that may let the event loop run while it holds the
    /// port: a close asked for meanwhile waits for its end.
    class InUse {
    public:
        explicit InUse(SerialLink& link) : link_(link) { ++link_.inUse_; }
        ~InUse() {
            if (--link_.inUse_ == 0 && link_.closeWhenIdle_) link_.closeNow();
        }
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

    private:
        SerialLink& link_;
    };

    void closeNow();
    /// Keeps the port's status and errno as the last failure; returns false.
    bool portFailed();

    EventLoop& loop_;
    OperatorPrompt& prompt_;
    ::vexil::ports::serial::SerialPort* port_ = nullptr;  ///< the library's; released with close()
    std::string carrierTail_;                             ///< the last bytes a modem sent while a file went out
    int inUse_ = 0;                                       ///< operations on the port in progress (nested waits)
    bool closeWhenIdle_ = false;                          ///< close() came while one was in progress
};

}  // namespace vexil::txhub
