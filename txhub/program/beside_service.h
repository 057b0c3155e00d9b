// A start with a window while a copy without one runs (the user service):
// instead of its own main window it shows the service window (ServiceWindow),
// which opens the copy's console or stops the copy. Once the operator has
// stopped the copy, the start goes on as the first copy with its window, and
// the queue that the copy left in its journal comes with it.
#pragma once

namespace vexil::txhub {

/// How long the service window waits for a stopped copy to go.
inline constexpr int kServiceGoneWaitMs = 8'000;

/// True when a display may be reached (the window toolkit would otherwise end
/// the process); else says so on standard error, naming the service.
bool displayForServiceWindow();

/// Shows the service window until it is closed (QApplication made). True
/// when the operator stopped the copy and it is gone.
bool showServiceWindow();

}  // namespace vexil::txhub
