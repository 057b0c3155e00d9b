/// The browser console's API over the application: the job list, the active
/// job's panel, the Error Log and its actions, the Transmission Logs and the
/// options, as JSON with the values and texts the window shows. Plain C++:
/// the HTTP binding (http_console.h) hands it each admitted request.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::txhub {
class CTxhubApp;
}

namespace vexil::txhub::web {

class ConsolePrompt;

struct ApiResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

/// The hub's link to its fleet's broker, as the console shows it.
struct BrokerLink {
    bool connected = false;
    std::string broker;  ///< HOST:PORT
    std::string hub;     ///< the hub's name on it
    std::string text;    ///< "connected", or why not
};

class ConsoleApi {
public:
    /// `app` and `prompt` (the application's prompt) must outlive the API.
    ConsoleApi(CTxhubApp& app, ConsolePrompt& prompt) : app_(app), prompt_(prompt) {}

    /// Answers `method` on `path` (without its query) with the request's
    /// `body`, the request already admitted. Unknown paths get 404, known
    /// paths with another method 405.
    ApiResponse handle(std::string_view method, std::string_view path, std::string_view body = {});

    /// The job list and the active job, as GET /api/queue and /api/active
    /// give them, in one object: what the event stream sends on a change.
    /// With a broker, GET /api/broker and the state give its link too.
    void setBroker(std::function<BrokerLink()> broker) { broker_ = std::move(broker); }

    std::string state() const;

private:
    ApiResponse removeQueued(std::string_view jobText);
    ApiResponse failedAction(std::string_view jobText, bool resubmit);
    ApiResponse failedDetails(std::string_view jobText) const;
    ApiResponse logs() const;
    ApiResponse putOptions(std::string_view body);
    ApiResponse log(std::string_view name);

    CTxhubApp& app_;
    ConsolePrompt& prompt_;
    std::function<BrokerLink()> broker_;
};

/// A log's name as the console takes it: a plain file name ending in ".log",
/// with no folder, no "..", no control byte. False for anything else.
bool plainLogName(std::string_view name);

/// `bytes` by the window's display rule, as UTF-8.
std::string displayUtf8(std::string_view bytes);

}  // namespace vexil::txhub::web
