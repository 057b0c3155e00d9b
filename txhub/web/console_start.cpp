/*
 * Brings up the browser console from the command line's request and the settings file, and gives
 * other callers its address and token. startConsole settles the listen address, then TLS, then the
 * token, and only then builds the API and the HTTP server on top of it; a failure at any step ends
 * the start with null. The address and token helpers work without a running console, from the same
 * settings and token file.
 */
#include "txhub/web/console_start.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/folders.h"
#include "platform/profile.h"
#include "txhub/app/txhub_app.h"
#include "txhub/jobs/settings_keys.h"
#include "txhub/web/console_api.h"
#include "txhub/web/http_console.h"

namespace vexil::txhub::web {

namespace {

class RunningConsole final : public Console {
public:
    // Members are destroyed in reverse order, so `http`, declared last, goes before the `api` it
    // holds a reference to. Keep that order.
    RunningConsole(CTxhubApp& app, ConsolePrompt& prompt) : api(app, prompt) {}
    std::string openUrl() const override { return http->openUrl(); }
    std::uint16_t port() const override { return http->port(); }
    ConsoleApi api;
    std::unique_ptr<HttpConsole> http;
};

// The console speaks TLS when the settings name a certificate or a key.
bool tlsInSettings(const ProfileFile& settings, std::string* certificate = nullptr, std::string* key = nullptr) {
    const std::string c = settings.getString(settings::kSettings, settings::kWebCertificate, "");
    const std::string k = settings.getString(settings::kSettings, settings::kWebKey, "");
    if (certificate) *certificate = c;
    if (key) *key = k;
    // One name is enough to ask for TLS, but startConsole then reads both files, so naming just
    // one makes the start fail instead of falling back to plain HTTP.
    return !c.empty() || !k.empty();
}

bool readText(const std::string& file, std::string& text, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    if (in) all << in.rdbuf();
    // An empty file counts as unreadable, and `text` is left untouched on failure.
    if (!in || all.str().empty()) {
        if (error) *error = "cannot read " + file;
        return false;
    }
    text = all.str();
    return true;
}

}  // namespace

std::unique_ptr<Console> startConsole(CTxhubApp& app, ConsolePrompt& prompt, const ConsoleRequest& request,
                                      std::string* error) {
    const ProfileFile settings(app.settingsFile());
    const std::string web =
        request.web.empty() ? settings.getString(settings::kSettings, settings::kWeb, "") : request.web;
    if (web.empty()) return nullptr;
    ConsoleSetup setup;
    const auto address = parseListenAddress(web, error);
    if (!address) return nullptr;
    setup.address = *address;
    std::string certificate, key;
    if (tlsInSettings(settings, &certificate, &key)) {
        if (!readText(certificate, setup.certificate, error) || !readText(key, setup.key, error)) return nullptr;
    } else if (!setup.address.loopback() && !request.insecure) {
        if (error)
            *error = "the console on " + setup.address.host +
                     " would be reachable from other machines: name a certificate and a key (\"WebCertificate\", "
                     "\"WebKey\") or pass --web-insecure";
        return nullptr;
    }
    const auto token = loadOrMakeToken(tokenFile(), error);
    if (!token) return nullptr;
    setup.token = *token;
    auto console = std::make_unique<RunningConsole>(app, prompt);
    // The broker comes before the server because HttpConsole::start already takes a first state
    // from the API.
    if (request.broker) console->api.setBroker(request.broker);
    console->http = HttpConsole::start(app.loop(), console->api, std::move(setup), error);
    if (!console->http) return nullptr;
    return console;
}

std::string localConsoleUrl(std::uint16_t port) {
    ListenAddress address;
    address.port = port;
    std::string url = address.url(tlsInSettings(ProfileFile(folders::txhubSettingsFile())));
    const auto file = tokenFile();
    std::error_code ec;
    std::string error;
    // The existence check comes first because loadOrMakeToken would otherwise create the file. If
    // the token cannot be loaded, the address is returned without it.
    if (std::filesystem::exists(file, ec))
        if (const auto token = loadOrMakeToken(file, &error)) url += "?token=" + *token;
    return url;
}

int printToken(std::ostream& out, std::ostream& err) {
    std::string error;
    const auto token = loadOrMakeToken(tokenFile(), &error);
    if (!token) {
        err << "txhub: " << error << '\n';
        return 1;
    }
    out << *token << '\n';
    return 0;
}

}  // namespace vexil::txhub::web
