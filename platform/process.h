// Starting programs of the suite without waiting for them.
#pragma once

#include "platform/event_loop.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vexil {

/// Starts `program` with `args` (argv[1]...) detached from this process: it
/// is never waited for and leaves no zombie behind. Returns false, with the
/// reason in `error`, when the program cannot be started (missing, not
/// executable).
bool startDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                   std::string* error = nullptr);

/// "Wait until the started program is idle": lets `loop` run until the
/// message port of `className` answers or `timeoutMs` have passed. True when
/// it answered.
bool waitForPort(std::string_view className, EventLoop& loop, TickMs timeoutMs);

} // namespace vexil
