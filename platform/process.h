// Starting programs of the suite without waiting for them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"

namespace vexil {

/// Starts `program` with `args` (argv[1]...) detached from this process: it
/// is never waited for and leaves no zombie behind. Returns false, with the
/// reason in `error`, when the program cannot be started (missing, not
/// executable); that is known before the call returns. A name without '/'
/// is looked up on PATH. The program starts in a session of its own with an
/// empty signal mask, every signal at its default action, and only
/// descriptors 0-2 of this process: whatever this process blocks or ignores
/// (SIGTERM and SIGINT for its signalfd, say) does not carry over. A
/// non-empty `workingDir` is the program's working folder (one that cannot
/// be entered fails the start, with the reason in `error`); an empty one
/// keeps this process's.
bool startDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                   std::string* error = nullptr, const std::filesystem::path& workingDir = {});

/// "Wait until the started program is idle": lets `loop` run until the
/// message port of `className` answers or `timeoutMs` have passed. True when
/// it answered. Looks every 50 ms of the loop's clock (virtual time under a
/// VirtualLoop).
bool waitForPort(std::string_view className, EventLoop& loop, TickMs timeoutMs);

}  // namespace vexil
