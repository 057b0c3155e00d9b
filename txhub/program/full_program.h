// The full txhub program (the window, the engine, the printer links) as a
// module that the front loads: its file name and its main, which takes the
// front's own command line and returns the exit status.
#pragma once

namespace vexil::txhub {

/// The module's file name, in the suite's module folder when installed and
/// in the build tree's library folder.
inline constexpr const char* kFullProgramModule = "txhub-program.so";
/// The name of its main.
inline constexpr const char* kFullProgramMain = "txhubProgramMain";

}  // namespace vexil::txhub

extern "C" int txhubProgramMain(int argc, char** argv);
