// A second start's hand-over of its submission to the running copy of
// txhub, and the reason it gives when the copy refuses it. Shared by the
// front (the `txhub` executable, which loads nothing more when a copy runs)
// and the full program's start-up.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vexil::txhub {

/// A second start: hands `submission` to the running copy (WM_COPYDATA,
/// wParam 1), after asking it whether it uses `home` (this start's home
/// folder, when known). Returns the exit status: 0 when the copy queued it
/// or it is empty (nothing is sent then), 1 with the reason on standard
/// error otherwise (another home folder; a submission the copy refused).
int handOverToRunningCopy(std::string_view submission, const std::optional<std::filesystem::path>& home);

}  // namespace vexil::txhub
