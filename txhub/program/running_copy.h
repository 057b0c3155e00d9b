// What a later start asks the running copy of txhub beyond the hand-over:
// whether it has a window, where its console listens, and to stop. The
// questions are copy-data messages to "BDXCommMgr" with a wParam of their
// own; a copy that does not know one answers 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vexil::txhub {

/// wParam of the question whether the running copy has a window: the reply
/// is kCopyWithWindow or kCopyWithoutWindow.
inline constexpr unsigned kModeQueryWParam = 3;
inline constexpr std::int64_t kCopyWithWindow = 1;
inline constexpr std::int64_t kCopyWithoutWindow = 2;
/// wParam of the question for the running copy's console: the reply is its
/// TCP port on 127.0.0.1, 0 when it serves none.
inline constexpr unsigned kConsoleQueryWParam = 4;
/// wParam of the request to stop as on SIGTERM under a service manager:
/// the reply 1 comes before the stop begins.
inline constexpr unsigned kStopRequestWParam = 5;

/// The running copy's answer to the mode question (0: none runs, or it does
/// not know the question).
std::int64_t runningCopyMode();
/// The port of the running copy's console, when it serves one.
std::optional<std::uint16_t> runningCopyConsolePort();
/// Asks the running copy to stop; true when it took the request.
bool askRunningCopyToStop();

}  // namespace vexil::txhub
