// The tester's command line.
//
//   linkprobe                      the window
//   linkprobe [--headless] --serial COM1[,COM2...] [--baud N] [--parity P]
//             [--data-bits N] [--stop-bits N] [--broadcast] [--passes N]
//   linkprobe [--headless] --tcp HOST:PORT [--broadcast] [--passes N]
//   linkprobe --help
//
// --serial or --tcp runs the passes without a window (--headless may be
// given, but needs one of them). Serial defaults are the window's: 9600
// baud, parity None, 8 data bits, 1 stop bit. --parity takes an entry of
// the window's list (None, Even, Odd, Marked, Space) or its first letter,
// in either case. Without --passes the passes go on until SIGINT or SIGTERM.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linkprobe/core/tester.h"

namespace vexil::probe {

struct CommandLine {
    enum class Run { Window, Headless, Help, Version, Error };
    Run run = Run::Window;
    Setup setup;                     ///< for Headless
    std::optional<unsigned> passes;  ///< stop after this many passes that went out
    std::string error;               ///< for Error: what was wrong, for the operator
};

CommandLine parseCommandLine(const std::vector<std::string_view>& args);

/// The usage text printed by --help and after an error.
extern const char kUsage[];

}  // namespace vexil::probe
