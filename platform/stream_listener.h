/// StreamListener: a server on a listening stream socket of any address
/// family (TCP/IP, a Unix socket), on an event loop. It accepts every
/// connection the socket has ready, keeps each with an id, watches it for
/// input and tells its owner; it holds the number of connections to a limit
/// and closes connections that stay silent too long.
///
/// Written by hand: the loop's watchers and timers are the suite's own, and
/// no library serves a non-blocking accept on them.
///
/// - Accept: a connection aborted before it was taken (EINTR, ECONNABORTED,
///   EPROTO) is passed over; an accept that fails otherwise (no descriptors
///   or memory left) rests the listening socket for Rules::acceptRestMs, so
///   the loop does not spin on it.
/// - The limit: with Rules::connections open, a new connection first makes
///   room, before it is accepted. The owner's standing handler says where
///   each connection is: one that has sent nothing gives its place first,
///   then one that has sent nothing whole, then (CloseIdlest only) one in
///   the middle of a conversation; a held one (its answer owed, or input
///   still unread) is never closed for room. Within a standing
///   CloseIdlest takes the one heard from longest ago, WaitForRoom the
///   first to come among those the owner's mayEvict lets go. When none may
///   go, accepting pauses (new ones wait in the socket's backlog) until a
///   connection closes or Rules::fullRetryMs passes.
/// - Silence: with Rules::silentConnections set, at most that many
///   connections that have sent nothing are kept; a new one beyond it
///   closes the one that came first (input that waits unread counts as
///   sent), so a flood of mute connections neither fills the places nor
///   keeps a sender in the backlog.
/// - Buffers: owners reserve what they buffer for a connection from one
///   budget of Rules::bufferBudget bytes shared by all connections
///   (reserve()); a connection's reservation returns when it goes.
/// - Idle: with Rules::idleMs set, connections not heard from for that long
///   are closed, looked at every second (or every idleMs, if shorter).
///
/// Every close that the listener makes itself is told to the owner's
/// closing handler first, while the descriptor is still open (so it may
/// send a last answer). The listener belongs to the thread of its loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "platform/event_loop.h"

namespace vexil {

class StreamListener {
public:
    using Id = std::uint64_t;
    enum class WhenFull { CloseIdlest, WaitForRoom };
    /// Where a connection is, in the order they give their place.
    enum class Standing {
        Silent,   ///< has sent nothing
        Partial,  ///< has sent something, nothing whole
        Talking,  ///< between whole requests, none of them unanswered
        Held,     ///< owed an answer, or in a request that must not be cut
    };

    struct Rules {
        std::size_t connections = 8;
        WhenFull whenFull = WhenFull::CloseIdlest;
        TickMs idleMs = 0;                  ///< 0: silence never closes a connection
        TickMs acceptRestMs = 1000;         ///< rest after an accept that failed for lack of resources
        TickMs fullRetryMs = 250;           ///< look for room again after this when none could be made
        std::size_t silentConnections = 0;  ///< 0: no bound on connections that have sent nothing
        std::size_t bufferBudget = 0;       ///< bytes all connections may reserve together (0: no bound)
    };

    struct Handlers {
        /// A new connection, before it is kept; false closes it unserved.
        std::function<bool(int fd)> admit;
        /// A connection was kept under `id` (its descriptor is `fd`, non-blocking).
        std::function<void(Id id, int fd)> opened;
        /// Input (or its end) waits on the connection.
        std::function<void(Id id)> readable;
        /// WaitForRoom: whether the connection may give its place to a new one.
        std::function<bool(Id id)> mayEvict;
        /// Where the connection is; empty: Silent until a byte is read
        /// through receive() or waits unread, Talking after.
        std::function<Standing(Id id)> standing;
        /// The listener is about to close the connection (limit, silence).
        std::function<void(Id id)> closing;
    };

    /// Serves `listenFd` (bound, listening, non-blocking; the listener owns
    /// it from now on) on `loop`, which must outlive the listener.
    StreamListener(EventLoop& loop, int listenFd, const Rules& rules, Handlers handlers);
    ~StreamListener();
    StreamListener(const StreamListener&) = delete;
    StreamListener& operator=(const StreamListener&) = delete;

    /// The connection's descriptor, or -1 when there is no such connection.
    int descriptor(Id id) const;
    /// Closes the connection now (the closing handler is not called).
    void close(Id id);
    /// Takes the connection out of the listener without closing it: the
    /// caller owns the descriptor returned (-1 when there is no such
    /// connection).
    int release(Id id);
    /// Reads what waits on the connection, without waiting: the bytes read
    /// (up to `length`), 0 when the peer closed or the connection failed,
    /// -1 when nothing waits yet. Bytes read count as the peer heard from.
    long receive(Id id, char* buffer, std::size_t length);
    /// Sends `bytes` without waiting and without SIGPIPE; true when all went
    /// (a short answer to a peer that reads).
    bool sendNow(Id id, std::string_view bytes);
    /// When the connection was kept, on the loop's clock (0 when unknown).
    TickMs openedAt(Id id) const;
    /// Whether bytes wait unread on the connection.
    bool inputWaits(Id id) const;
    /// Held, the owner is not told of input on the connection (it waits
    /// unread, as the owner takes it at a pace of its own) until released.
    void holdInput(Id id, bool held);
    /// Takes `bytes` more of the buffer budget for the connection; false
    /// (nothing taken) when the budget has not that much left beyond
    /// `leave` bytes (which stay for others).
    bool reserve(Id id, std::size_t bytes, std::size_t leave = 0);
    /// Bytes of the budget that all connections hold now.
    std::size_t reservedBytes() const { return reserved_; }
    /// Open connections that have sent nothing yet (as receive() saw them).
    std::size_t silentConnections() const { return unheard_; }

    std::size_t openConnections() const { return connections_.size(); }
    std::uint64_t acceptedConnections() const { return accepted_; }
    /// Calls `f` with the id of every open connection, in the order they came.
    void forEach(const std::function<void(Id)>& f) const;

private:
    struct Connection {
        int fd = -1;
        EventLoop::Id watch = 0;
        TickMs opened = 0;
        TickMs lastHeard = 0;
        bool heard = false;        ///< a byte was read through receive()
        std::size_t reserved = 0;  ///< bytes of the budget it holds
    };

    void acceptReady();
    bool makeRoom();
    Standing standingOf(Id id) const;
    void boundSilence();
    void evict(Id id);
    void checkIdle();
    void updateIdleTimer();
    void watch();
    void pause();
    void restAccepting();
    void waitForRoom();

    EventLoop& loop_;
    int fd_;
    Rules rules_;
    Handlers handlers_;
    EventLoop::Id acceptWatch_ = 0;
    EventLoop::Id idleTimer_ = 0;
    EventLoop::Id restTimer_ = 0;
    EventLoop::Id roomTimer_ = 0;
    Id nextId_ = 1;
    std::uint64_t accepted_ = 0;
    std::size_t reserved_ = 0;
    std::size_t unheard_ = 0;
    std::map<Id, Connection> connections_;
};

}  // namespace vexil
