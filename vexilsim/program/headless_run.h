// `vexilsim --headless`: the sign simulator without a window. The sign
// plays on a poll loop (HeadlessSign), registers its window class's
// message port as the window would (copy-data codes 586, 842 and 330), and
// answers on the lines of its wire options. SIGUSR1 writes the --dots and
// --png snapshots of what it shows; SIGTERM and SIGINT write them once
// more and end the program with 0.
#pragma once

#include <string>

#include "vexilsim/core/command_line.h"
#include "vexilsim/core/wire_options.h"

namespace vexil::sim {

/// Runs until SIGTERM or SIGINT; returns the exit status (1 when a line,
/// the message port or a snapshot file cannot be had).
int runHeadless(const CommandLine& commandLine, const WireOptions& wire);

}  // namespace vexil::sim
