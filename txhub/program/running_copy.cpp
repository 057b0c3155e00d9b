#include "txhub/program/running_copy.h"

#include "platform/message_port.h"
#include "txhub/jobs/commands.h"

namespace vexil::txhub {

namespace {

// The questions are answered by the running copy's loop at once: they do
// not wait for anything it does.
constexpr TickMs kQuestionTimeoutMs = 5'000;

std::int64_t ask(unsigned wParam) { return sendCopyData(kMainClassName, wParam, 0, {}, kQuestionTimeoutMs); }

}  // namespace

std::int64_t runningCopyMode() { return ask(kModeQueryWParam); }

std::optional<std::uint16_t> runningCopyConsolePort() {
    const std::int64_t port = ask(kConsoleQueryWParam);
    if (port <= 0 || port > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

bool askRunningCopyToStop() { return ask(kStopRequestWParam) == 1; }

}  // namespace vexil::txhub
