/// A client of an MQTT broker on the program's own event loop, through
/// libmosquitto: the loop watches the client's socket and calls the
/// library's read, write and housekeeping steps, so no thread of the
/// library runs. Messages go with QoS 1; what is published while the broker
/// is away waits in the client's outbox and goes once it is back, and a
/// message the broker has not acknowledged when the link breaks goes again
/// (a receiver may see it twice, as QoS 1 allows). A lost link is tried
/// again after 1, 2, 4 ... up to kBrokerRetryMaxMs.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_loop.h"

struct mosquitto;
struct mosquitto_message;

namespace vexil::txhub::fleet {

inline constexpr TickMs kBrokerRetryFirstMs = 1000;
inline constexpr TickMs kBrokerRetryMaxMs = 30000;
/// The keep-alive the client asks of the broker, in seconds.
inline constexpr int kBrokerKeepAliveSeconds = 30;

/// A message the broker keeps for the client and sends when the client goes
/// away without a word (the last will).
struct BrokerMessage {
    std::string topic;
    std::string payload;
    bool retain = false;
};

/// Where and how to connect. The password is read from its file by the
/// caller; it is kept here only to hand it to the library.
struct BrokerSetup {
    std::string host;
    int port = 1883;
    std::string clientId;
    bool cleanSession = true;  ///< false: the broker keeps the client's subscriptions and messages
    std::string user;
    std::optional<std::string> password;
    std::string caFile;       ///< TLS with the broker's certificate authority (a file)
    std::string caFolder;     ///< ... or a folder of them
    std::string certificate;  ///< the client's own certificate and key, when the broker asks for one
    std::string key;
    std::optional<BrokerMessage> will;
};

/// What the console and the log say about the link.
struct BrokerStatus {
    bool connected = false;
    std::string broker;  ///< HOST:PORT
    std::string text;    ///< "connected", or why not and when the next try is
};

class BrokerClient {
public:
    using MessageHandler = std::function<void(const std::string& topic, const std::string& payload, bool retained)>;

    /// A client on `loop` (which must outlive it); null with the reason in
    /// `error` when the library refuses the setup (a TLS file it cannot use).
    static std::unique_ptr<BrokerClient> create(EventLoop& loop, BrokerSetup setup, std::string* error);
    ~BrokerClient();
    BrokerClient(const BrokerClient&) = delete;
    BrokerClient& operator=(const BrokerClient&) = delete;

    /// Starts connecting; the link is kept from now on.
    void start();
    /// `topic` is subscribed (QoS 1) at every connection.
    void subscribe(std::string topic);
    /// Publishes with QoS 1 now or, while the broker is away, once it is back.
    void publish(const std::string& topic, const std::string& payload, bool retain);
    /// Publishes `message` and waits (at most `limitMs`, running only this
    /// client) until the broker has it and every earlier message; then
    /// leaves the broker with a word, so that the last will is not sent.
    void finish(const std::optional<BrokerMessage>& last, TickMs limitMs);

    void onMessage(MessageHandler handler) { onMessage_ = std::move(handler); }
    /// Runs at each connection (after the subscriptions are asked for), and
    /// when the broker has acknowledged them (subscribed).
    void onConnected(std::function<void()> handler) { onConnected_ = std::move(handler); }
    void onSubscribed(std::function<void()> handler) { onSubscribed_ = std::move(handler); }
    /// Runs when a link is lost or a try fails, with the reason.
    void onDisconnected(std::function<void(const std::string&)> handler) { onDisconnected_ = std::move(handler); }

    BrokerStatus status() const;
    bool connected() const { return connected_; }
    /// Messages published and not yet acknowledged by the broker.
    std::size_t unacknowledged() const { return outbox_.size() + inflight_.size(); }

private:
    BrokerClient(EventLoop& loop, BrokerSetup setup, mosquitto* client);
    static void connectCallback(mosquitto*, void* self, int rc);
    static void disconnectCallback(mosquitto*, void* self, int rc);
    static void messageCallback(mosquitto*, void* self, const mosquitto_message* message);
    static void publishCallback(mosquitto*, void* self, int mid);
    static void subscribeCallback(mosquitto*, void* self, int mid, int count, const int* granted);

    void tryConnect();
    void lost(const std::string& reason);
    void watchSocket();
    void unwatchSocket();
    void step(short revents);
    void housekeeping();
    void send(BrokerMessage message);

    EventLoop& loop_;
    BrokerSetup setup_;
    mosquitto* client_;
    bool started_ = false;
    bool everTried_ = false;
    bool connected_ = false;
    bool finishing_ = false;
    int socket_ = -1;
    short watched_ = 0;
    EventLoop::Id watch_ = 0;
    EventLoop::Id housekeeping_ = 0;
    EventLoop::Id retry_ = 0;
    TickMs retryMs_ = kBrokerRetryFirstMs;
    TickMs nextTry_ = 0;
    std::string lastProblem_ = "not connected yet";
    std::vector<std::string> topics_;
    std::deque<BrokerMessage> outbox_;
    std::map<int, BrokerMessage> inflight_;
    MessageHandler onMessage_;
    std::function<void()> onConnected_, onSubscribed_;
    std::function<void(const std::string&)> onDisconnected_;
};

/// "HOST:PORT" (IPv6 in brackets: "[::1]:1883"; the port 1-65535) into
/// `setup`; false with the reason in `error`.
bool parseBrokerAddress(const std::string& text, BrokerSetup& setup, std::string* error);

}  // namespace vexil::txhub::fleet
