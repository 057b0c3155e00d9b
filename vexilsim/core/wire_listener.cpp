/*
 * Connects TCP streams to the simulated sign. Bytes travel from the socket through readReady(),
 * over a paced line if a rate is set, into the connection's receiver; each whole packet goes to
 * the shared sign, and its answer returns under the same id. connections_ is keyed by the stream
 * listener's ids and has to follow its openings and closings. The receiver's callbacks only mark a
 * connection dead, because closing it there would destroy the receiver in the middle of feed();
 * whoever called feed() closes it afterwards.
 */
#include "vexilsim/core/wire_listener.h"

#include <vector>

#include "ports/tcp/host_port.h"
#include "vexilsim/core/paced_line.h"

namespace vexil::sim {

namespace {

/// A listening socket that accept() cannot serve (no descriptors left)
/// rests this long, so the loop does not spin on it.
constexpr vexil::TickMs kAcceptRestMs = 1000;

}  // namespace

std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string* error) {
    std::string brackets;
    const auto read = ports::parseHostPort(text, {.hostOptional = true, .lowestPort = 0}, &brackets);
    if (!read) {
        if (error)
            *error = !brackets.empty() ? "'" + std::string(text) + "': " + brackets
                                       : "'" + std::string(text) + "' is not [HOST:]PORT with a port 0 to 65535";
        return std::nullopt;
    }
    ListenAddress out;
    if (!read->host.empty()) out.host = read->host;
    out.port = read->port;
    return out;
}

// State of one accepted stream. The callbacks made in opened() keep a raw pointer to it, so it
// lives on the heap, where moving its owner into the map does not change its address.
struct WireListener::Connection {
    bool dead = false;
    bool heard = false;         ///< a byte came
    std::uint64_t packets = 0;  ///< whole packets it sent
    std::unique_ptr<WireReceiver> receiver;
    std::unique_ptr<PacedLine> in, out;  ///< with a line rate: the line to the sign and back
};

WireListener::WireListener(vexil::EventLoop& loop, WireSign& sign, const Limits& limits)
    : loop_(loop), sign_(sign), limits_(limits) {}

std::unique_ptr<WireListener> WireListener::open(vexil::EventLoop& loop, WireSign& sign, const ListenAddress& address,
                                                 std::string* error) {
    return open(loop, sign, address, Limits{}, error);
}

std::unique_ptr<WireListener> WireListener::open(vexil::EventLoop& loop, WireSign& sign, const ListenAddress& address,
                                                 const Limits& limits, std::string* error) {
    std::unique_ptr<WireListener> listener(new WireListener(loop, sign, limits));
    // The handlers keep this raw pointer. It stays valid when the unique_ptr is returned, and the
    // destructor drops tcp_ before the rest of the object goes.
    WireListener* self = listener.get();
    vexil::StreamListener::Rules rules;
    rules.connections = limits.connections;
    rules.whenFull = vexil::StreamListener::WhenFull::CloseIdlest;
    rules.idleMs = limits.idleMs;
    rules.acceptRestMs = kAcceptRestMs;
    vexil::StreamListener::Handlers handlers;
    handlers.opened = [self](vexil::StreamListener::Id id, int) { self->opened(id); };
    handlers.readable = [self](vexil::StreamListener::Id id) { self->readReady(id); };
    handlers.standing = [self](vexil::StreamListener::Id id) { return self->standing(id); };
    handlers.closing = [self](vexil::StreamListener::Id id) { self->connections_.erase(id); };
    listener->tcp_ = ports::TcpListener::open(loop, address.host, address.port, rules, std::move(handlers), error);
    if (!listener->tcp_) return nullptr;
    return listener;
}

WireListener::~WireListener() {
    // The TCP listener goes first, since its closing handler erases from connections_, which must
    // still exist then.
    tcp_.reset();
    connections_.clear();
}

std::uint16_t WireListener::port() const { return tcp_->port(); }

std::string WireListener::boundText() const { return tcp_->boundText(); }

std::size_t WireListener::openConnections() const { return tcp_->connections().openConnections(); }

std::uint64_t WireListener::acceptedConnections() const { return tcp_->connections().acceptedConnections(); }

std::size_t WireListener::bufferedBytes() const {
    std::size_t total = 0;
    // Bytes still travelling on the paced line to the sign count as well; answers on the way back
    // do not.
    for (const auto& [id, c] : connections_) total += c->receiver->buffered() + (c->in ? c->in->pending() : 0);
    return total;
}

void WireListener::opened(std::uint64_t id) {
    auto c = std::make_unique<Connection>();
    Connection* raw = c.get();
    c->receiver = std::make_unique<WireReceiver>(
        [this, raw, id](WirePacket&& packet) {
            // One chunk may hold several packets. After an overflow or a failed send, the ones
            // behind it are neither acted on nor answered.
            if (raw->dead) return;
            ++raw->packets;
            const std::string answer = sign_.handle(packet);
            if (answer.empty()) return;
            if (raw->out) raw->out->push(answer);
            // Answers are a few bytes; a socket that cannot take them
            // belongs to a peer that does not read.
            else if (!tcp_->connections().sendNow(id, answer)) raw->dead = true;
        },
        [this, raw] {
            sign_.overflow();
            raw->dead = true;
        },
        limits_.packetCapacity);
    if (limits_.lineRate != 0) {
        // The first callback hands over bytes that the line has carried. The second returns to
        // readReady() for the next slice, which is how reading goes on while the socket's input is
        // held.
        c->in = std::make_unique<PacedLine>(
            loop_, limits_.lineRate,
            [this, raw, id](std::string_view bytes) {
                raw->receiver->feed(bytes);
                if (raw->dead) close(id);
            },
            [this, id] { readReady(id); });
        // A failed send closes the connection directly here, as this callback belongs to the line
        // and not to the receiver.
        c->out = std::make_unique<PacedLine>(loop_, limits_.lineRate, [this, id](std::string_view bytes) {
            if (!tcp_->connections().sendNow(id, bytes)) close(id);
        });
    }
    connections_[id] = std::move(c);
}

void WireListener::readReady(std::uint64_t id) {
    const auto it = connections_.find(id);
    // An event may name a connection that has already been erased; there is nothing left to read
    // for it.
    if (it == connections_.end()) return;
    Connection& c = *it->second;
    // A paced line takes the next slice once the one before has come through.
    if (c.in && !c.in->idle()) return;
    std::vector<char> buffer(c.in ? c.in->sliceBytes() : limits_.readChunk);
    const long n = tcp_->connections().receive(id, buffer.data(), buffer.size());
    if (n < 0) {
        // Nothing was received, so the line stays idle and will not call back; lifting the hold
        // lets the readable handler report the next bytes.
        if (c.in) tcp_->connections().holdInput(id, false);
        return;
    }
    // Zero bytes mean that the peer has ended its stream; a packet it left incomplete is dropped
    // with the receiver.
    if (n == 0) {
        close(id);
        return;
    }
    c.heard = true;
    const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
    if (c.in) {
        // The rest waits in the socket until the line has carried these.
        tcp_->connections().holdInput(id, true);
        c.in->push(bytes);
        return;
    }
    c.receiver->feed(bytes);
    // close() destroys the object behind c, so nothing may use it after this.
    if (c.dead) close(id);
}

vexil::StreamListener::Standing WireListener::standing(std::uint64_t id) const {
    using Standing = vexil::StreamListener::Standing;
    const auto it = connections_.find(id);
    // A packet waiting to be read is a request whose answer is owed.
    if (it == connections_.end() || tcp_->connections().inputWaits(id)) return Standing::Held;
    // Whole packets are tested first, because a connection that sent one has also been heard. One
    // finished packet gives Talking, a few bytes of an unfinished one give Partial, and a peer
    // that only connected is Silent.
    if (it->second->packets > 0) return Standing::Talking;
    return it->second->heard ? Standing::Partial : Standing::Silent;
}

// Erasing by id works whether or not the closing handler has already removed the entry. The
// connection's receiver and lines end here, so callers must not touch them afterwards.
void WireListener::close(std::uint64_t id) {
    tcp_->connections().close(id);
    connections_.erase(id);
}

}  // namespace vexil::sim
