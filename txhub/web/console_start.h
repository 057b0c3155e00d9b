/// The console's start with the program: where it listens (--web, else the
/// "Web" setting), its token, TLS beyond loopback, and the line that tells
/// the operator where to open it.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace vexil::txhub {
class CTxhubApp;
}

namespace vexil::txhub::web {

class ConsolePrompt;
struct BrokerLink;

/// The running console: its API and its server.
class Console {
public:
    virtual ~Console() = default;
    /// The address to open once in a browser (with ?token=).
    virtual std::string openUrl() const = 0;
    /// The loopback or network port it listens on.
    virtual std::uint16_t port() const = 0;
};

struct ConsoleRequest {
    std::string web;                     ///< --web's value; "" for the "Web" setting
    bool insecure = false;               ///< --web-insecure
    std::function<BrokerLink()> broker;  ///< the fleet's broker link, when the copy is a hub
};

/// Starts the console when --web or the "Web" setting asks for it. Null
/// when neither does; null with the reason in `error` when it cannot start
/// (a wrong address, beyond loopback without TLS nor --web-insecure, no
/// token, the port in use). `app` and `prompt` (the application's) must
/// outlive it.
std::unique_ptr<Console> startConsole(CTxhubApp& app, ConsolePrompt& prompt, const ConsoleRequest& request,
                                      std::string* error);

/// The address that opens this user's console on `port` of this machine,
/// as another copy of the program sees it: https when the settings name a
/// certificate or a key, with ?token= when the token's file exists (it is
/// not made here).
std::string localConsoleUrl(std::uint16_t port);

/// --web-token: writes the token (made now if there is none) to `out`; the
/// exit status.
int printToken(std::ostream& out, std::ostream& err);

}  // namespace vexil::txhub::web
