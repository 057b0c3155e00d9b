/// The browser console's HTTP server: libmicrohttpd on the program's own
/// event loop. The daemon runs without a thread of its own; its epoll
/// descriptor is watched on the loop, and MHD_run does the work whenever it
/// is ready, on the loop's thread, so the API touches the application as the
/// window does. The event stream (GET /api/events) holds its connections
/// suspended until the job list or the active job changes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/event_loop.h"
#include "txhub/web/console_access.h"

namespace vexil::txhub::web {

class ConsoleApi;

struct ConsoleSetup {
    ListenAddress address;
    std::string token;
    /// PEM texts; both set: the console speaks TLS only.
    std::string certificate, key;
};

class HttpConsole {
public:
    /// Starts listening; null with the reason in `error` when it cannot.
    /// `loop` and `api` must outlive the console.
    static std::unique_ptr<HttpConsole> start(EventLoop& loop, ConsoleApi& api, ConsoleSetup setup, std::string* error);
    ~HttpConsole();
    HttpConsole(const HttpConsole&) = delete;
    HttpConsole& operator=(const HttpConsole&) = delete;

    /// The port listened on (the one asked, or the system's choice for 0).
    std::uint16_t port() const;
    bool tls() const;
    /// The address to open once in a browser: the URL with ?token=.
    std::string openUrl() const;

    struct Impl;

private:
    explicit HttpConsole(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vexil::txhub::web
