// The work of vexilsim-render: reads the payload files, plays them on a
// Renderer ticked from this thread with a fixed clock and seed, and writes
// the PNG, the animated GIF and the dot dump that the options ask for.
#pragma once

#include <ostream>

#include "vexilsim/preview/preview_options.h"

namespace vexil::sim {

/// Runs one preview. The dot dump goes to `out`, messages to `err`.
/// Returns the exit status: 0 done, 1 a payload file could not be read or an
/// output file could not be written (the message names it).
int runPreview(const PreviewOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vexil::sim
