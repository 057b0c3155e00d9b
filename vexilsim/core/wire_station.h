// WireStation: everything that makes the simulator a sign on the wire, for
// the window and for the headless program alike: the WireSign over the
// simulator's core, and the TCP listeners and serial lines of the options.
//
// Threads: built and used on the thread of `loop`, which must be the thread
// that owns `core`.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "vexilsim/core/sign_clock.h"
#include "vexilsim/core/simulator_core.h"
#include "vexilsim/core/wire_listener.h"
#include "vexilsim/core/wire_options.h"
#include "vexilsim/core/wire_serial.h"
#include "vexilsim/core/wire_sign.h"

namespace vexil::sim {

class WireStation {
public:
    /// Opens every line of `options`. On success writes one line per line
    /// to `notes` ("listening on 127.0.0.1:7000", "serial line /dev/pts/3
    /// at LINK") and returns the station; nullptr with `error` set when a
    /// line cannot be opened. `loop`, `core` and `clock` must outlive it.
    static std::unique_ptr<WireStation> open(vexil::EventLoop& loop, SimulatorCore& core, SignClock& clock,
                                             const WireOptions& options, std::ostream& notes, std::string* error);

    WireSign& sign() { return sign_; }
    const std::vector<std::unique_ptr<WireListener>>& listeners() const { return listeners_; }
    const std::vector<std::unique_ptr<WireSerialLine>>& lines() const { return lines_; }

private:
    WireStation(SimulatorCore& core, SignClock& clock, const SignIdentity& identity) : sign_(core, clock, identity) {}

    WireSign sign_;
    std::vector<std::unique_ptr<WireListener>> listeners_;
    std::vector<std::unique_ptr<WireSerialLine>> lines_;
};

}  // namespace vexil::sim
