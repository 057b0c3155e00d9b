// The simulator's options for a sign on the wire and for running without a
// window. They are written with two dashes ("--listen 7000" or
// "--listen=7000") and stand beside the simulator's own flags ("-title",
// "-x", ...), which are read from what is left:
//
//   --listen [HOST:]PORT  accept TCP/IP connections there (host 127.0.0.1
//                         when none is given; port 0: the system picks);
//                         may be given more than once
//   --serial PATH         read the serial device PATH as the sign's line
//   --baud N              its speed (default 9600)
//   --line-rate BAUD      every line (TCP/IP and serial) carries at most
//                         BAUD / 10 bytes a second each way, as a sign's
//                         serial line does (default: as fast as they go)
//   --pty LINK            make a pseudo-terminal and a symbolic link LINK
//                         to its device (for a device map: COM3=LINK)
//   --address HH          the sign's address, 1-FF in hex (default: every
//                         address)
//   --type C              the sign's type code, one character (default:
//                         every type; 'Z' always reaches it)
//   --headless            no window: the sign plays on the event loop
//   --dots FILE           (headless) the dot dump of `vexilsim-render
//                         --dots`, written on SIGUSR1 and at the end
//   --png FILE            (headless) a picture of the sign, likewise
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vexilsim/core/wire_listener.h"
#include "vexilsim/core/wire_sign.h"

namespace vexil::sim {

struct WireOptions {
    std::vector<ListenAddress> listen;
    std::vector<std::string> serial;
    std::uint32_t baud = 9600;
    std::uint32_t lineRate = 0;  ///< --line-rate; 0: no pacing
    std::vector<std::string> pty;
    SignIdentity identity;
    bool headless = false;
    std::optional<std::string> dots;
    std::optional<std::string> png;
    bool help = false;
    bool version = false;
    /// Non-empty when an option is wrong; says why.
    std::string error;
    /// The words that are not these options, for CommandLine::parse.
    std::vector<std::string_view> rest;

    bool anyLine() const { return !listen.empty() || !serial.empty() || !pty.empty(); }
};

/// Reads argv[1...]. Checks every value: an address outside 1-FF, a type
/// that is not one printable character, a speed that is not a positive
/// number (for --baud and --line-rate), --dots or --png without --headless, a missing value or an
/// unknown two-dash option give an error.
WireOptions parseWireOptions(std::span<const std::string_view> args);

/// The text of --help.
std::string wireUsage();

}  // namespace vexil::sim
