// The simulator's command line and the display it starts with.
//
// Parameters are pairs of a flag, introduced by '-' or '/', and the value
// that follows it; a flag followed by another flag, or by nothing, has the
// value "TRUE". A value with no flag before it is ignored. Flags match with
// exact letter case:
//
//   class  window class name         (default "VexilSimWnd")
//   title  display name              (default "Vexil Q410")
//   x      columns, decimal          (120)
//   y      rows, decimal             (24)
//   c      colours, decimal          (3)
//   m      mode mask, hexadecimal    (3FFF)
//   o      feature mask, hexadecimal (3FF)
//   f      font mask, hexadecimal    (77)
//
// The flags are paired here by hand rather than by the suite's option reader
// (platform/command_line.h): every word of '-' or '/' is a flag, known or
// not, and one that another follows takes "TRUE", which no option library
// does. The reader passes these words on (see wire_options.h); the numbers
// are read as atoi and "%X" read them.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vexilsim/model/display_config.h"

namespace vexil::sim {

class CommandLine {
public:
    /// Reads argv[1...] (the program name left out).
    static CommandLine parse(std::span<const std::string_view> args);

    bool has(std::string_view flag) const { return flags_.find(std::string(flag)) != flags_.end(); }
    /// The flag's value; nullopt when the flag was not given. A later flag of
    /// the same name replaces an earlier one.
    std::optional<std::string> value(std::string_view flag) const;

    /// "class", else kDefaultClassName.
    std::string className() const;

    /// The display the flags describe, with the defaults for flags that are
    /// missing. A number that does not read (no digits), a size outside
    /// 1 .. 4096 or colours outside 1 .. 8 keep the default of its field.
    /// The title is taken as UTF-8 and held in Windows-1252.
    DisplayConfig display() const;

private:
    std::map<std::string, std::string> flags_;
};

/// The display at start-up: from the command line when it has a "title"
/// flag or `cmdInfo` is empty; otherwise the saved `cmdInfo` (and "x", "y",
/// "c", "m", "o", "f" are ignored). A `cmdInfo` that does not read as a
/// display, or names one the simulator cannot show, counts as empty.
DisplayConfig startupDisplay(const CommandLine& commandLine, std::string_view cmdInfo);

}  // namespace vexil::sim
