// The start-up of the vexilsim program, the steps around the window that
// main() takes in turn: the start values from the command line and the
// settings file, one window per class, and the close signals.
#pragma once

#include <string>

#include "platform/profile.h"
#include "vexilsim/core/command_line.h"
#include "vexilsim/ui/simulator_window.h"

namespace vexil::sim {

/// The window's start values: the display of startupDisplay() with the
/// saved "cmdInfo", the 24-hour clock ("24Hour") and the zoom ("Zoom",
/// kDefaultZoom when missing, kept within 0 .. 255).
SimulatorWindow::Startup readStartup(const CommandLine& commandLine, const vexil::ProfileFile& settings);

/// When a window of `className` runs already, asks it to come to the front
/// and returns true; false when there is none.
bool showRunningCopy(const std::string& className);

/// Blocks SIGTERM and SIGINT in the calling thread and in the threads it
/// starts afterwards, so that they are read on the event loop (SignalWatch)
/// and close the window as the user would. Call before Qt starts threads.
void blockCloseSignals();

}  // namespace vexil::sim
