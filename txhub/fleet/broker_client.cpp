/*
 * Drives a libmosquitto client by hand from an event loop. create() prepares the library handle,
 * start() makes the first try, and then the socket watch leads to step() and a one-second timer to
 * housekeeping(), where the library reads, writes and runs the callbacks. A message waits in
 * outbox_ until there is a link, then sits in inflight_ under its message id until the
 * acknowledgement erases it. lost() puts unacknowledged messages back and sets the retry timer,
 * which leads to tryConnect() again; connectCallback() resets the delay and empties the outbox.
 */
#include "txhub/fleet/broker_client.h"

#include <cerrno>
#include <cstring>

#include <mosquitto.h>
#include <poll.h>

#include "platform/number_text.h"

namespace vexil::txhub::fleet {

namespace {

void initLibrary() {
    static const bool done = [] {
        ::mosquitto_lib_init();
        return true;
    }();
    (void)done;
}

std::string problemText(int rc) {
    if (rc == MOSQ_ERR_ERRNO) return std::strerror(errno);
    return ::mosquitto_strerror(rc);
}

std::string addressOf(const BrokerSetup& setup) {
    const bool v6 = setup.host.find(':') != std::string::npos;
    return (v6 ? "[" + setup.host + "]" : setup.host) + ":" + std::to_string(setup.port);
}

}  // namespace

// The last colon parts host from port, unless the text opens with a bracket. In "[::1]:1883" the
// "]:" is at 4, so the host is the 3 characters from 1 and the port starts at 6. Text without a
// separator leaves both parts empty and is refused; setup is changed only once both parts are
// good.
bool parseBrokerAddress(const std::string& text, BrokerSetup& setup, std::string* error) {
    std::string host, port;
    if (text.starts_with('[')) {
        const auto close = text.find("]:");
        if (close != std::string::npos) {
            host = text.substr(1, close - 1);
            port = text.substr(close + 2);
        }
    } else if (const auto colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    const auto number =
        port.empty() || port.front() < '0' || port.front() > '9' ? std::nullopt : parseInteger<int>(port, 1, 65535);
    if (host.empty() || !number) {
        if (error) *error = "the broker is named HOST:PORT (\"" + text + "\" is not)";
        return false;
    }
    setup.host = host;
    setup.port = *number;
    return true;
}

std::unique_ptr<BrokerClient> BrokerClient::create(EventLoop& loop, BrokerSetup setup, std::string* error) {
    initLibrary();
    // A null id asks the library to make one up, which it allows only with a clean session. The
    // user data stays null until the constructor can give it the object.
    mosquitto* client =
        ::mosquitto_new(setup.clientId.empty() ? nullptr : setup.clientId.c_str(), setup.cleanSession, nullptr);
    if (!client) {
        if (error) *error = "the MQTT client could not be made: " + std::string(std::strerror(errno));
        return nullptr;
    }
    // Until the BrokerClient at the end takes the handle over, each early return has to destroy
    // it. The text is made first, while errno still belongs to the failed call.
    auto fail = [&](const std::string& what, int rc) -> std::unique_ptr<BrokerClient> {
        if (error) *error = what + ": " + problemText(rc);
        ::mosquitto_destroy(client);
        return nullptr;
    };
    if (!setup.user.empty()) {
        const int rc =
            ::mosquitto_username_pw_set(client, setup.user.c_str(), setup.password ? setup.password->c_str() : nullptr);
        if (rc != MOSQ_ERR_SUCCESS) return fail("the broker's user name cannot be used", rc);
    }
    if (!setup.caFile.empty() || !setup.caFolder.empty()) {
        auto orNull = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
        const int rc = ::mosquitto_tls_set(client, orNull(setup.caFile), orNull(setup.caFolder),
                                           orNull(setup.certificate), orNull(setup.key), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) return fail("TLS to the broker cannot be set up", rc);
    } else if (!setup.certificate.empty() || !setup.key.empty()) {
        if (error) *error = "a client certificate for the broker needs its certificate authority (BrokerCaFile)";
        ::mosquitto_destroy(client);
        return nullptr;
    }
    if (setup.will) {
        const BrokerMessage& w = *setup.will;
        const int rc = ::mosquitto_will_set(client, w.topic.c_str(), static_cast<int>(w.payload.size()),
                                            w.payload.data(), 1, w.retain);
        if (rc != MOSQ_ERR_SUCCESS) return fail("the last will cannot be set", rc);
    }
    return std::unique_ptr<BrokerClient>(new BrokerClient(loop, std::move(setup), client));
}

BrokerClient::BrokerClient(EventLoop& loop, BrokerSetup setup, mosquitto* client)
    : loop_(loop), setup_(std::move(setup)), client_(client) {
    // The password has been handed to the library: this copy goes.
    setup_.password.reset();
    ::mosquitto_user_data_set(client_, this);
    ::mosquitto_connect_callback_set(client_, &BrokerClient::connectCallback);
    ::mosquitto_disconnect_callback_set(client_, &BrokerClient::disconnectCallback);
    ::mosquitto_message_callback_set(client_, &BrokerClient::messageCallback);
    ::mosquitto_publish_callback_set(client_, &BrokerClient::publishCallback);
    ::mosquitto_subscribe_callback_set(client_, &BrokerClient::subscribeCallback);
}

BrokerClient::~BrokerClient() {
    unwatchSocket();
    if (housekeeping_) loop_.stopTimer(housekeeping_);
    if (retry_) loop_.stopTimer(retry_);
    ::mosquitto_destroy(client_);
}

void BrokerClient::start() {
    if (started_) return;
    started_ = true;
    housekeeping_ = loop_.startTimer(1000, [this] { housekeeping(); });
    tryConnect();
}

// The topic is kept even when it is sent at once, since connectCallback() asks for the whole list
// at each new connection.
void BrokerClient::subscribe(std::string topic) {
    topics_.push_back(topic);
    if (connected_) ::mosquitto_subscribe(client_, nullptr, topic.c_str(), 1);
    watchSocket();
}

void BrokerClient::publish(const std::string& topic, const std::string& payload, bool retain) {
    send({topic, payload, retain});
    watchSocket();
}

void BrokerClient::send(BrokerMessage message) {
    if (!connected_) {
        outbox_.push_back(std::move(message));
        return;
    }
    int mid = 0;
    const int rc = ::mosquitto_publish(client_, &mid, message.topic.c_str(), static_cast<int>(message.payload.size()),
                                       message.payload.data(), 1, message.retain);
    // The acknowledgement is read in a later turn of the loop, so the entry is in place before
    // publishCallback() looks for its id. A message the library does not accept waits in the
    // outbox for the next connection.
    if (rc == MOSQ_ERR_SUCCESS) inflight_.emplace(mid, std::move(message));
    else outbox_.push_back(std::move(message));
}

void BrokerClient::tryConnect() {
    if (retry_) {
        loop_.stopTimer(retry_);
        retry_ = 0;
    }
    // Success only means that the attempt is under way; connected_ waits for connectCallback().
    // Later tries reuse the host and port the library kept from the first call.
    const int rc = everTried_
                       ? ::mosquitto_reconnect_async(client_)
                       : ::mosquitto_connect_async(client_, setup_.host.c_str(), setup_.port, kBrokerKeepAliveSeconds);
    everTried_ = true;
    if (rc != MOSQ_ERR_SUCCESS) {
        lost(problemText(rc));
        return;
    }
    watchSocket();
}

// Serves broken links and failed tries alike. Three tries in a row that fail with the same text
// reach the owner once. Unacknowledged messages are walked backwards and pushed to the front, so 4
// and 5 ahead of a waiting x end up as 4, 5, x.
void BrokerClient::lost(const std::string& reason) {
    const bool was = connected_;
    // The owner hears of a lost link, and of a try that fails otherwise than the one before.
    const bool news = was || reason != lastProblem_;
    connected_ = false;
    unwatchSocket();
    lastProblem_ = reason;
    // What the broker did not acknowledge goes again, in its order, before
    // what waited.
    for (auto it = inflight_.rbegin(); it != inflight_.rend(); ++it) outbox_.push_front(std::move(it->second));
    inflight_.clear();
    if (finishing_) return;
    // A retry already set is left alone, so two reports of one loss do not double the delay. The
    // delays run 1000, 2000, 4000, 8000, 16000 and then 30000 ms, as 32000 is over the limit.
    if (!retry_) {
        nextTry_ = loop_.clock().ticks() + retryMs_;
        retry_ = loop_.startTimer(retryMs_, [this] { tryConnect(); });
        retryMs_ = std::min<TickMs>(retryMs_ * 2, kBrokerRetryMaxMs);
    }
    if (onDisconnected_ && news) onDisconnected_(reason);
}

// Brings the loop's watch in line with the library. POLLOUT is asked for only while the library
// has something to write, since a socket is writable nearly all the time and the loop would keep
// waking. An unchanged descriptor and event set keep their watch; a negative descriptor means no
// socket and leaves none.
void BrokerClient::watchSocket() {
    const int fd = ::mosquitto_socket(client_);
    const short events = static_cast<short>(POLLIN | (::mosquitto_want_write(client_) ? POLLOUT : 0));
    if (fd == socket_ && events == watched_ && watch_) return;
    unwatchSocket();
    if (fd < 0) return;
    socket_ = fd;
    watched_ = events;
    watch_ = loop_.watchFd(fd, events, [this](short revents) { step(revents); });
}

void BrokerClient::unwatchSocket() {
    if (watch_) loop_.unwatchFd(watch_);
    watch_ = 0;
    socket_ = -1;
    watched_ = 0;
}

void BrokerClient::step(short revents) {
    int rc = MOSQ_ERR_SUCCESS;
    if (revents & (POLLIN | POLLERR | POLLHUP)) rc = ::mosquitto_loop_read(client_, 1);
    if (rc == MOSQ_ERR_SUCCESS && (revents & POLLOUT)) rc = ::mosquitto_loop_write(client_, 1);
    if (rc != MOSQ_ERR_SUCCESS) {
        lost(rc == MOSQ_ERR_CONN_LOST ? "the broker closed the connection" : problemText(rc));
        return;
    }
    watchSocket();
}

void BrokerClient::housekeeping() {
    if (socket_ < 0) return;
    // Keep-alive pings; a broker that stopped answering closes the link here.
    const int rc = ::mosquitto_loop_misc(client_);
    if (rc != MOSQ_ERR_SUCCESS || ::mosquitto_socket(client_) < 0) {
        lost("the broker stopped answering");
        return;
    }
    watchSocket();
}

// Runs the library directly instead of the event loop. The socket watch goes first, as
// mosquitto_loop() waits on the socket itself. The limit is checked between turns of up to 100 ms,
// so the wait can pass it by about one turn. Without a link the last message stays in the outbox
// and is not sent.
void BrokerClient::finish(const std::optional<BrokerMessage>& last, TickMs limitMs) {
    if (!started_) return;
    if (last) send(*last);
    const TickMs end = loop_.clock().ticks() + limitMs;
    finishing_ = true;
    unwatchSocket();
    while (connected_ && unacknowledged() > 0 && loop_.clock().ticks() < end) {
        const int rc = ::mosquitto_loop(client_, 100, 1);
        if (rc != MOSQ_ERR_SUCCESS) break;
    }
    if (connected_) {
        ::mosquitto_disconnect(client_);
        ::mosquitto_loop(client_, 100, 1);
    }
    connected_ = false;
}

BrokerStatus BrokerClient::status() const {
    BrokerStatus s;
    s.connected = connected_;
    s.broker = addressOf(setup_);
    if (connected_) {
        s.text = "connected";
    } else {
        s.text = "not connected: " + lastProblem_;
        if (retry_) {
            // Rounded up, so 1 ms left reads as 1 s and 1500 ms as 2 s; a timer already due gives
            // 0.
            const TickMs left = std::max<TickMs>(0, nextTry_ - loop_.clock().ticks());
            s.text += "; next try in " + std::to_string((left + 999) / 1000) + " s";
        }
    }
    return s;
}

void BrokerClient::connectCallback(mosquitto*, void* self, int rc) {
    auto* c = static_cast<BrokerClient*>(self);
    if (rc != 0) {
        // The broker refused this client (its user, its password): the link
        // closes and is tried again later.
        c->loop_.post([c, why = std::string(::mosquitto_connack_string(rc))] { c->lost("refused: " + why); });
        return;
    }
    // Set first, because send() would otherwise put everything back in the outbox. The
    // subscriptions go before the waiting messages, so an answer to one of those can be heard.
    c->connected_ = true;
    c->retryMs_ = kBrokerRetryFirstMs;
    c->lastProblem_.clear();
    for (const std::string& topic : c->topics_) ::mosquitto_subscribe(c->client_, nullptr, topic.c_str(), 1);
    std::deque<BrokerMessage> waiting;
    // Swapped out before sending: send() may put a message back in outbox_, which must not grow
    // the list being walked.
    waiting.swap(c->outbox_);
    for (BrokerMessage& m : waiting) c->send(std::move(m));
    if (c->onConnected_) c->onConnected_();
}

void BrokerClient::disconnectCallback(mosquitto*, void* self, int rc) {
    auto* c = static_cast<BrokerClient*>(self);
    // rc is 0 when this side asked to disconnect. Otherwise the work is posted, to run after the
    // library's own call has returned; if step() has reported the loss by then, connected_ is
    // false and it is not reported twice.
    if (c->finishing_ || rc == 0) return;
    c->loop_.post([c] {
        if (c->connected_) c->lost("the broker closed the connection");
    });
}

void BrokerClient::messageCallback(mosquitto*, void* self, const mosquitto_message* message) {
    auto* c = static_cast<BrokerClient*>(self);
    if (!c->onMessage_ || !message->topic) return;
    // The payload comes with a length and no closing zero, so it is copied by size; an empty
    // message can have a null pointer.
    const std::string payload =
        message->payload && message->payloadlen > 0
            ? std::string(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen))
            : std::string();
    c->onMessage_(message->topic, payload, message->retain);
}

void BrokerClient::publishCallback(mosquitto*, void* self, int mid) {
    static_cast<BrokerClient*>(self)->inflight_.erase(mid);
}

void BrokerClient::subscribeCallback(mosquitto*, void* self, int, int, const int*) {
    auto* c = static_cast<BrokerClient*>(self);
    if (c->onSubscribed_) c->onSubscribed_();
}

}  // namespace vexil::txhub::fleet
