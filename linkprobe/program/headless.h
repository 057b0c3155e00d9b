// The passes without a window, for a terminal or a script: one line per
// pass that went out on standard output ("Broadcast # 1 Complete (14790
// bytes in 0.31 s)"), the tester's messages on standard error.
#pragma once

#include <optional>
#include <ostream>

#include "linkprobe/core/tester.h"
#include "platform/event_loop.h"

namespace vexil::probe {

class HeadlessRun final : public TesterHost {
public:
    /// `loop` and the streams must outlive the run.
    HeadlessRun(EventLoop& loop, Setup setup, std::optional<unsigned> passes, std::ostream& out, std::ostream& err);

    /// Starts the passes and runs the loop until they end: 0 when the
    /// passes asked for went out or a stop() came, 1 when the tester stopped
    /// on an error.
    int run();
    /// Stops the passes and ends run() (SIGINT, SIGTERM).
    void stop();

    Setup setup() override { return setup_; }
    void setCaption(std::string_view) override {}
    void setStatus(std::string_view) override {}
    void showMessage(const Message& message) override;
    void passSent(const PassReport& report) override;

private:
    EventLoop& loop_;
    Setup setup_;
    std::optional<unsigned> passes_;
    std::ostream& out_;
    std::ostream& err_;
    Tester tester_;
    unsigned sent_ = 0;
};

}  // namespace vexil::probe
