// The txhub program's start-up, shared by the window and the mode without
// one: single instance, hand-over, the application object and its engine
// parts, the close request on SIGTERM and SIGINT. Part of the executable,
// not of a library: it joins the application and the engine.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/event_loop.h"
#include "txhub/app/app_state.h"
#include "txhub/app/options.h"
#include "txhub/jobs/operator_prompt.h"
#include "txhub/program/hand_over.h"

namespace vexil::txhub {

class CTxhubApp;

/// Start-up of the first copy, before the command line is taken: queues
/// again every job of the queue journal whose folder is still there (logged
/// "recovered"), except the job of `commandLine`, which that queues. Job
/// folders the journal does not list are not touched.
void recoverQueue(CTxhubApp& app, std::string_view commandLine);

/// Runs the first copy on `loop` until it exits; returns the exit status.
/// `attach` runs once the application object exists, before the command-line
/// submission is taken (the window binds and shows itself there).
int runFirstCopy(const Options& options, const std::filesystem::path& home, EventLoop& loop, OperatorPrompt& prompt,
                 FrameWindow& frame, const std::function<void(CTxhubApp&)>& attach);

}  // namespace vexil::txhub
