// The displays the simulator can show: the size and colours that a display
// from the command line, the settings file, a display switch (code 330) or
// the preview's --display must have. Larger sizes would make frame buffers
// of hundreds of megabytes at a normal zoom.
#pragma once

#include <optional>
#include <string>

#include "vexilsim/model/display_config.h"

namespace vexil::sim {

inline constexpr int kMaxDisplayColumns = 4096;
inline constexpr int kMaxDisplayRows = 4096;
inline constexpr int kMaxDisplayColours = 8;

/// Why `display` cannot be simulated; nullopt when it can. Columns and rows
/// must be 1 .. 4096, colours 1 .. 8 (the catalogue uses 1, 3 and 8; the
/// colour reduction works for every count up to 8).
inline std::optional<std::string> displayProblem(const DisplayConfig& display) {
    if (display.columns < 1 || display.columns > kMaxDisplayColumns)
        return "columns must be 1 to " + std::to_string(kMaxDisplayColumns);
    if (display.rows < 1 || display.rows > kMaxDisplayRows)
        return "rows must be 1 to " + std::to_string(kMaxDisplayRows);
    if (display.colours < 1 || display.colours > kMaxDisplayColours)
        return "colours must be 1 to " + std::to_string(kMaxDisplayColours);
    return std::nullopt;
}

}  // namespace vexil::sim
