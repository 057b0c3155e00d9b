// The command line of txhub: options first, then the submission text.
//
//   txhub [--home DIR] [--headless] [--remove-on-close] [--exit-when-idle]
//         [--web [HOST:]PORT] [--web-insecure] [--parallel-links N]
//         [--broker HOST:PORT --hub NAME] [--] [SUBMISSION...]
//   txhub [--broker HOST:PORT] --send-to NAME SUBMISSION... | --hubs
//   txhub --help | --version | --web-token
//
// Options end at the first word that is not one, or at "--". The words after
// them, joined by single blanks, are the submission text, so a caller may pass
// it as one argument or as many.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vexil::txhub {

struct Options {
    std::optional<std::filesystem::path> home;  ///< --home DIR (or --home=DIR)
    bool headless = false;                      ///< --headless: no window
    bool exitWhenIdle = false;                  ///< --exit-when-idle: the minimised-window exit rule
    bool removeOnClose = false;  ///< --remove-on-close: without a window, a close request removes the queued jobs
    std::string web;             ///< --web [HOST:]PORT: serve the browser console there
    bool webInsecure = false;    ///< --web-insecure: beyond loopback without TLS
    bool webToken = false;       ///< --web-token: print the console's token and exit
    /// --parallel-links N (1-1000): jobs sent at once over links of their
    /// own; overrides the "Parallel Links" setting.
    std::optional<int> parallelLinks;
    std::string broker;  ///< --broker HOST:PORT: the fleet's MQTT broker
    std::string hub;     ///< --hub NAME: this copy's name on the broker
    std::string sendTo;  ///< --send-to NAME: send the submission's job folder to that hub
    bool hubs = false;   ///< --hubs: list the hubs' states
    bool help = false;
    bool version = false;
    std::string submission;
    std::string error;  ///< non-empty when the command line is wrong
};

/// Parses argv[1...] (the program name left out).
Options parseOptions(std::span<const std::string_view> args);

/// The text of --help.
std::string usageText();

}  // namespace vexil::txhub
