/*
 * Serves the console over HTTP with libmicrohttpd, driven by the program's own event loop instead
 * of a thread, so its callbacks need no locks. The loop calls run() when the daemon's epoll
 * descriptor is ready, and libmicrohttpd then calls back with requests, which answer() checks for
 * the token before it hands them to the page files, the event streams or the API. A timer compares
 * the API's state with the last one sent and pushes a change to every open stream. Streams with
 * nothing to send stay suspended until such a push wakes them.
 */
#include "txhub/web/http_console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <list>

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>

#include "txhub/web/console_api.h"
#include "txhub/web/console_page.h"

namespace vexil::txhub::web {

namespace {

// A change reaches the open pages at most about this long after it happens, since tick() finds it
// by comparing states and is not told of it.
constexpr TickMs kWatchMs = 250;     // how often the job list and the panel are looked at
constexpr int kKeepAliveTicks = 60;  // a comment on every event stream every 15 s
// Seconds without activity after which libmicrohttpd closes a connection.
constexpr unsigned kConnectionTimeoutS = 60;
constexpr unsigned kConnectionLimit = 64;
constexpr std::size_t kBodyLimit = 64 * 1024;  // the largest body a request may carry (the options are a few bytes)

// One request while its body comes in.
struct Request {
    std::string body;
    bool tooLarge = false;
};

}  // namespace

// The daemon, the loop's callbacks and each Stream hold raw pointers to this object, so it must
// stay at one address. HttpConsole keeps it on the heap, and moving the unique_ptr does not move
// it.
struct HttpConsole::Impl {
    // One open event stream. `pending` holds the text not yet handed to libmicrohttpd, and
    // `suspended` is true only between readStream() putting the connection to sleep and push() or
    // the destructor resuming it.
    struct Stream {
        Impl* owner = nullptr;
        MHD_Connection* connection = nullptr;
        std::string pending;
        bool suspended = false;
    };

    EventLoop& loop;
    ConsoleApi& api;
    ConsoleSetup setup;
    MHD_Daemon* daemon = nullptr;
    EventLoop::Id watch = 0, timer = 0;
    bool running = false, runPosted = false, closing = false;
    std::uint16_t boundPort = 0;
    bool started = false;
    std::string startError;
    std::string lastState;
    int ticks = 0;
    // A list, because libmicrohttpd keeps the address of each Stream as its callback argument, and
    // adding or removing others must not move it.
    std::list<Stream> streams;
    // Shared with the callbacks posted to the loop, which may still be queued after this object is
    // gone. The destructor sets it to false and they then return without touching `this`.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    Impl(EventLoop& l, ConsoleApi& a, ConsoleSetup s) : loop(l), api(a), setup(std::move(s)) {}

    ~Impl() {
        *alive = false;
        // The ids are still 0 when start() gives up before registering them, so a partly built
        // object can be destroyed too.
        if (timer) loop.stopTimer(timer);
        if (watch) loop.unwatchFd(watch);
        // Set before the daemon stops, so that a resumed stream which is asked for data again ends
        // instead of suspending itself once more. libmicrohttpd requires every suspended
        // connection to be resumed before MHD_stop_daemon.
        closing = true;
        for (Stream& s : streams)
            if (s.suspended) {
                s.suspended = false;
                MHD_resume_connection(s.connection);
            }
        // Stopping the daemon releases the remaining responses, which calls freeStream(), so
        // `streams` must still exist here.
        if (daemon) MHD_stop_daemon(daemon);
    }

    void run() {
        // MHD_run must not be entered again from one of its own callbacks, for instance if
        // handling a request leads back to the loop.
        if (running || !daemon) return;
        running = true;
        MHD_run(daemon);
        running = false;
        // Work left for now (a resumed stream, data still to write) needs
        // another turn soon, not at the next descriptor event.
        MHD_UNSIGNED_LONG_LONG timeout = 0;
        if (MHD_get_timeout(daemon, &timeout) == MHD_YES && timeout == 0) postRun();
    }

    void postRun() {
        // Several requests for a turn before the loop gets to it become a single run().
        if (runPosted) return;
        runPosted = true;
        loop.post([this, alive = alive] {
            if (!*alive) return;
            // Cleared before run(), so that run() can post the next turn if work is still left.
            runPosted = false;
            run();
        });
    }

    void tick() {
        std::string state = api.state();
        const bool changed = state != lastState;
        if (changed) {
            lastState = std::move(state);
            push("event: state\ndata: " + lastState + "\n\n");
        } else if (++ticks >= kKeepAliveTicks) {
            push(": still here\n\n");
        }
        // A change also restarts the keep-alive count: after a state sent on tick 59, the next
        // comment is due 60 quiet ticks later, not one.
        if (changed || ticks >= kKeepAliveTicks) ticks = 0;
        run();  // connection time-outs
    }

    void push(const std::string& text) {
        if (streams.empty()) return;
        for (Stream& s : streams) {
            // Text is queued for every stream, but only a sleeping one is resumed; an active one
            // finds the addition at its next read. A slow reader therefore gets each event in
            // order, none replaced by a newer one.
            s.pending += text;
            if (s.suspended) {
                s.suspended = false;
                MHD_resume_connection(s.connection);
            }
        }
        // A resume only takes effect in a later turn of the daemon, so one is posted at once
        // instead of waiting for a descriptor event.
        postRun();
    }

    // libmicrohttpd calls this when it can take more of a stream's body. The position argument is
    // ignored, because what has been handed over is erased from `pending`.
    static ssize_t readStream(void* cls, std::uint64_t, char* buf, std::size_t max) {
        auto* s = static_cast<Stream*>(cls);
        if (s->owner->closing) return MHD_CONTENT_READER_END_OF_STREAM;
        if (s->pending.empty()) {
            // Nothing to say: the connection sleeps until push() wakes it.
            s->suspended = true;
            MHD_suspend_connection(s->connection);
            return 0;
        }
        // Takes what fits and leaves the rest for the next call: with a `max` of 4096, 10000
        // pending bytes go out as 4096, 4096 and 1808.
        const std::size_t n = std::min(max, s->pending.size());
        std::memcpy(buf, s->pending.data(), n);
        s->pending.erase(0, n);
        return static_cast<ssize_t>(n);
    }

    // Called when the stream's response is released, whether the browser left, the daemon stops or
    // the response could not be queued. It is found by address, and `s` is dangling afterwards.
    static void freeStream(void* cls) {
        auto* s = static_cast<Stream*>(cls);
        Impl* owner = s->owner;
        owner->streams.remove_if([s](const Stream& each) { return &each == s; });
    }

    static void commonHeaders(MHD_Response* r, bool tls) {
        MHD_add_response_header(r, "Cache-Control", "no-store");
        MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
        MHD_add_response_header(r, "Referrer-Policy", "no-referrer");
        MHD_add_response_header(r, "Content-Security-Policy",
                                "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; form-action 'self'");
        // Sent over TLS only, as browsers ignore it on plain HTTP. The age is 365 days of 86400
        // seconds.
        if (tls) MHD_add_response_header(r, "Strict-Transport-Security", "max-age=31536000");
    }

    // Queues a complete response. The body is copied because callers pass temporaries, while
    // libmicrohttpd sends it after this returns.
    MHD_Result reply(MHD_Connection* c, int status, const std::string& type, const std::string& body,
                     const char* extraName = nullptr, const std::string& extraValue = {}) {
        MHD_Response* r =
            MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
        if (!r) return MHD_NO;
        MHD_add_response_header(r, "Content-Type", type.c_str());
        commonHeaders(r, tls());
        if (extraName) MHD_add_response_header(r, extraName, extraValue.c_str());
        const MHD_Result result = MHD_queue_response(c, static_cast<unsigned>(status), r);
        // Gives up this function's reference only; a queued response lives on until it has been
        // sent.
        MHD_destroy_response(r);
        return result;
    }

    // The certificate alone decides. startConsole fills the certificate and the key together or
    // not at all.
    bool tls() const { return !setup.certificate.empty(); }

    MHD_Result openEvents(MHD_Connection* c) {
        Stream& s = streams.emplace_back();
        s.owner = this;
        s.connection = c;
        // A new stream starts with the current state, so the page need not wait for the next
        // change. `retry` has the browser reconnect 2 seconds after a loss. A data field ends at a
        // newline, so the state has to be one line.
        s.pending = "retry: 2000\n\nevent: state\ndata: " + api.state() + "\n\n";
        MHD_Response* r = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &readStream, &s, &freeStream);
        if (!r) {
            // Without a response nothing will ever call freeStream(), so the entry is taken back
            // here. Once the response exists, destroying it does that, even when queueing fails.
            streams.pop_back();
            return MHD_NO;
        }
        MHD_add_response_header(r, "Content-Type", "text/event-stream");
        commonHeaders(r, tls());
        const MHD_Result result = MHD_queue_response(c, MHD_HTTP_OK, r);
        MHD_destroy_response(r);
        return result;
    }

    // Answers a request whose body is complete. The order matters: the token in the query first,
    // then admission, and only then the size, the path and the method, so a caller without the
    // token gets 401 whatever it asks for, the page files included.
    MHD_Result answer(MHD_Connection* c, std::string_view method, std::string_view path, const Request& request) {
        auto value = [c](MHD_ValueKind kind, const char* name) {
            const char* v = MHD_lookup_connection_value(c, kind, name);
            return std::string(v ? v : "");
        };
        const std::string unauthorized = R"({"error":"The console needs its access token."})";
        // Opened once with ?token=: the cookie is set and the token leaves the address bar.
        if (const std::string queryToken = value(MHD_GET_ARGUMENT_KIND, "token"); !queryToken.empty()) {
            // A token in the query only opens the page. With any other method the answer is 401,
            // even if the token is right or the other credentials would do.
            if (method != "GET" || !sameSecret(queryToken, setup.token))
                return reply(c, 401, "application/json", unauthorized);
            std::string cookie = std::string(kTokenCookie) + "=" + setup.token + "; Path=/; HttpOnly; SameSite=Strict";
            if (tls()) cookie += "; Secure";
            MHD_Response* r = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
            commonHeaders(r, tls());
            MHD_add_response_header(r, "Set-Cookie", cookie.c_str());
            // `path` comes without its query, so the redirect leads to the same page with the
            // token gone; 303 makes the browser fetch it with GET.
            MHD_add_response_header(r, "Location", std::string(path).c_str());
            const MHD_Result result = MHD_queue_response(c, MHD_HTTP_SEE_OTHER, r);
            MHD_destroy_response(r);
            return result;
        }
        const Credentials credentials{value(MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION),
                                      value(MHD_COOKIE_KIND, kTokenCookie),
                                      !value(MHD_HEADER_KIND, kPageHeader).empty()};
        // Anything but GET and HEAD counts as a command, for which admit() may answer Forbidden.
        const bool command = method != "GET" && method != "HEAD";
        switch (admit(credentials, setup.token, command)) {
        case Admission::Unauthorized:
            return reply(c, 401, "application/json", unauthorized, "WWW-Authenticate", "Bearer");
        case Admission::Forbidden:
            return reply(c, 403, "application/json",
                         R"({"error":"A command needs the Authorization header or the console page's own request."})");
        case Admission::Admitted: break;
        }
        if (request.tooLarge) return reply(c, 413, "application/json", R"({"error":"The request is too large."})");
        // Handled here and not by the API, because the response stays open and is tied to its
        // connection.
        if (path == "/api/events") {
            if (method != "GET")
                return reply(c, 405, "application/json", R"({"error":"This method is not allowed here."})");
            return openEvents(c);
        }
        if (!path.starts_with("/api/")) {
            const PageFile* file = findPageFile(path);
            if (!file) return reply(c, 404, "application/json", R"({"error":"There is no such page."})");
            if (method != "GET")
                return reply(c, 405, "application/json", R"({"error":"This method is not allowed here."})");
            return reply(c, 200, file->contentType, std::string(file->body));
        }
        const ApiResponse r = api.handle(method, path, request.body);
        return reply(c, r.status, r.contentType, r.body);
    }

    // libmicrohttpd calls this several times for one request: first with the headers alone, then
    // once for each piece of the body, and last with a size of 0, when the answer is due. The
    // Request kept in `requestCls` links the calls.
    static MHD_Result onRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                                const char* upload, std::size_t* uploadSize, void** requestCls) {
        if (*requestCls == nullptr) {
            *requestCls = new Request;
            return MHD_YES;
        }
        auto* request = static_cast<Request*>(*requestCls);
        // The body is kept up to its limit; the rest is read and dropped.
        if (*uploadSize != 0) {
            // A piece that would pass the limit is dropped whole: with 60000 bytes kept, another
            // 10000 would make 70000, above 65536. The flag then stays set, and answer() replies
            // 413 after admission.
            if (request->body.size() + *uploadSize > kBodyLimit) request->tooLarge = true;
            else request->body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        return static_cast<Impl*>(cls)->answer(c, method, url, *request);
    }

    // libmicrohttpd's own messages: while the daemon starts, the last one
    // is the cause named in the start's error; later each is a line of the
    // program's standard error.
    static void onLog(void* cls, const char* format, va_list args) {
        auto* self = static_cast<Impl*>(cls);
        // A longer message is cut to 511 characters.
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        std::string line(text);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (!self->started) self->startError = line;
        else std::cerr << "txhub: console: " << line << '\n';
    }

    // Runs at the end of each request, answered or broken off, and frees what onRequest()
    // allocated on its first call.
    static void onCompleted(void*, MHD_Connection*, void** requestCls, MHD_RequestTerminationCode) {
        delete static_cast<Request*>(*requestCls);
        *requestCls = nullptr;
    }
};

std::unique_ptr<HttpConsole> HttpConsole::start(EventLoop& loop, ConsoleApi& api, ConsoleSetup setup,
                                                std::string* error) {
    auto impl = std::make_unique<Impl>(loop, api, std::move(setup));
    const ListenAddress& address = impl->setup.address;
    // inet_pton takes numeric addresses only, so this one name is translated and any other host
    // name is refused below.
    const std::string host = address.host == "localhost" ? "127.0.0.1" : address.host;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr* bind = nullptr;
    // Epoll without an internal thread flag leaves the daemon to be run by the caller, through
    // MHD_run. Suspending must be allowed here for the event streams to sleep.
    unsigned flags = MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    if (::inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(address.port);
        bind = reinterpret_cast<const sockaddr*>(&v4);
    } else if (::inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(address.port);
        bind = reinterpret_cast<const sockaddr*>(&v6);
        flags |= MHD_USE_IPv6;
    } else {
        if (error) *error = "\"" + address.host + "\" is not an IP address of this machine";
        return nullptr;
    }
    if (impl->tls()) {
        // Checked up front to give a clear reason, since a libmicrohttpd built without TLS could
        // only fail to start.
        if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) {
            if (error) *error = "this libmicrohttpd has no TLS";
            return nullptr;
        }
        flags |= MHD_USE_TLS;
    }
    if (impl->tls()) {
        // The logger comes first among the options so that complaints about later ones reach
        // onLog(). The socket address takes the place of the port argument and is what limits
        // listening to the chosen host.
        impl->daemon = MHD_start_daemon(flags, address.port, nullptr, nullptr, &Impl::onRequest, impl.get(),
                                        MHD_OPTION_EXTERNAL_LOGGER, &Impl::onLog, impl.get(), MHD_OPTION_SOCK_ADDR,
                                        bind, MHD_OPTION_CONNECTION_TIMEOUT, kConnectionTimeoutS,
                                        MHD_OPTION_CONNECTION_LIMIT, kConnectionLimit, MHD_OPTION_NOTIFY_COMPLETED,
                                        &Impl::onCompleted, nullptr, MHD_OPTION_HTTPS_MEM_KEY, impl->setup.key.c_str(),
                                        MHD_OPTION_HTTPS_MEM_CERT, impl->setup.certificate.c_str(), MHD_OPTION_END);
    } else {
        impl->daemon = MHD_start_daemon(flags, address.port, nullptr, nullptr, &Impl::onRequest, impl.get(),
                                        MHD_OPTION_EXTERNAL_LOGGER, &Impl::onLog, impl.get(), MHD_OPTION_SOCK_ADDR,
                                        bind, MHD_OPTION_CONNECTION_TIMEOUT, kConnectionTimeoutS,
                                        MHD_OPTION_CONNECTION_LIMIT, kConnectionLimit, MHD_OPTION_NOTIFY_COMPLETED,
                                        &Impl::onCompleted, nullptr, MHD_OPTION_END);
    }
    if (!impl->daemon) {
        if (error) {
            *error = "cannot listen on " + address.url(impl->tls()) + " (in use, or not this machine's)";
            if (!impl->startError.empty()) *error += ": " + impl->startError;
        }
        return nullptr;
    }
    const MHD_DaemonInfo* epoll = MHD_get_daemon_info(impl->daemon, MHD_DAEMON_INFO_EPOLL_FD);
    const MHD_DaemonInfo* port = MHD_get_daemon_info(impl->daemon, MHD_DAEMON_INFO_BIND_PORT);
    if (!epoll) {
        if (error) *error = "libmicrohttpd gave no descriptor to watch";
        return nullptr;
    }
    // With a configured port of 0 the system picks a free one, and only the daemon knows which.
    impl->boundPort = port ? port->port : address.port;
    // From here on onLog() writes to standard error instead of keeping the message for `error`.
    impl->started = true;
    Impl* self = impl.get();
    impl->watch = loop.watchFd(epoll->epoll_fd, POLLIN, [self](short) { self->run(); });
    impl->timer = loop.startTimer(kWatchMs, [self] { self->tick(); });
    // The state as it is now becomes the base for comparison, so the first tick does not report it
    // as a change.
    impl->lastState = api.state();
    return std::unique_ptr<HttpConsole>(new HttpConsole(std::move(impl)));
}

HttpConsole::HttpConsole(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpConsole::~HttpConsole() = default;

std::uint16_t HttpConsole::port() const { return impl_->boundPort; }
bool HttpConsole::tls() const { return impl_->tls(); }

std::string HttpConsole::openUrl() const {
    ListenAddress shown = impl_->setup.address;
    // The configured port may be 0, so the bound one is shown. The result carries the token and so
    // gives access to the console.
    shown.port = impl_->boundPort;
    return shown.url(tls()) + "?token=" + impl_->setup.token;
}

}  // namespace vexil::txhub::web
