// What one pass over a link came to.
#pragma once

#include <cstddef>
#include <string>

#include "ports/common/link_error.h"

namespace vexil::probe {

struct PassOutcome {
    enum class Result {
        Sent,     ///< every write of the pass went out
        Stopped,  ///< Stop (or the program's end) cut the pass short
        Failed,   ///< a port or the connection failed; `error` says how
    };
    Result result = Result::Sent;
    std::size_t bytes = 0;   ///< bytes written in this pass, over every port
    std::string error;       ///< for the operator: names the port or peer and the cause
    ports::LinkError cause;  ///< the failure behind `error`
};

}  // namespace vexil::probe
