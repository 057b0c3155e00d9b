// TcpClient: the Communications Manager's small TCP client for signs behind a
// terminal server or network adapter. It sends job data as NUL-terminated
// text and reads a sign's reply up to its end mark (EOT, or '$' right after
// ']').
//
// One client per TCP job; the transmission engine owns it. Calling order:
// construct (site address) -> create -> setPort (site port) -> sendText (the
// first one connects) -> sendText per block -> close -> destroy.
//
// Waits: connect, send and receive never block the program. The socket is
// non-blocking, and each wait for it goes through EventLoop::waitUntil, so
// the loop keeps dispatching its events (timers, posted calls, window
// messages) meanwhile; handlers that run then must not use or delete this
// client. Each connect, send or receive call gives up after 30 s without
// progress, as the socket time-outs would. Two steps do block the thread: a
// host-name look-up (getaddrinfo; a dotted quad or an IPv6 literal needs
// none), and close(), which waits up to the 5-second linger for unsent data
// (closeWhenSent waits the same on the event loop instead).
//
// Errors: every operation returns true or false and records lastError():
//   0                  the last operation succeeded (also: the peer closed the
//                      connection cleanly during receiveReply, or the reply
//                      filled the buffer without an end mark)
//   > 0                an errno value of the socket call that failed, standing
//                      for the platform's socket error code; ETIMEDOUT when a
//                      30-second time-out ran out, EINTR when the event loop
//                      was quitting, ENOTSOCK when there is no socket,
//                      EPIPE (or ENOTCONN) when sending on a socket that
//                      is not connected
//   < 0                a getaddrinfo() code (EAI_NONAME and so on; negative in
//                      this C library, so it never collides with errno values)
// lastFailure() holds the same code in the links' error record, where a
// look-up failure is told from a system error by its kind (Resolver or
// System), not by the sign of the number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/event_loop.h"
#include "ports/common/link_error.h"

namespace vexil::ports {

class TcpClient {
public:
    static constexpr int kLingerSeconds = 5;             ///< SO_LINGER time
    static constexpr TickMs kReceiveTimeoutMs = 30'000;  ///< SO_RCVTIMEO, and the wait of one receive
    static constexpr TickMs kSendTimeoutMs = 30'000;     ///< SO_SNDTIMEO, and the wait of one send or connect
    static constexpr TickMs kSentLookMs = 5;             ///< closeWhenSent's first look at the peer's acknowledgement
    static constexpr TickMs kSentLookMaxMs = 100;        ///< and its longest time between two looks

    /// `host` is a host name, a dotted-quad IPv4 address or an IPv6 address
    /// ("::1", also in brackets: "[::1]"). A host name that has IPv4
    /// addresses connects to the first of them; one with IPv6 addresses only,
    /// to the first IPv6 one. `loop` must outlive the client. Nothing touches
    /// the network yet.
    TcpClient(std::string host, EventLoop& loop);
    /// Closes a socket that is still open (callers normally close first).
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    /// Makes a stream socket (IPv6 for an IPv6 address, else IPv4) and sets, in this order, SO_LINGER (on,
    /// 5 s), SO_RCVTIMEO and SO_SNDTIMEO (30 s); then, best effort, TCP_NODELAY
    /// (the kernel sizes the send buffer itself). False when the socket cannot
    /// be made, or when an option fails (the remaining options are still
    /// set, and the socket is kept). A socket that was already there is
    /// closed first.
    bool create();

    /// Closes the socket. False (last error recorded) when there is none or
    /// the system call fails. Blocks up to the linger time while unsent data
    /// goes out.
    bool close();

    /// close() with its linger waited on the event loop: sends the FIN at
    /// once (shutdown), looks every few milliseconds whether the peer has
    /// acknowledged it and every byte before it, up to the linger time, and
    /// then closes, which no longer waits. What is still unacknowledged then
    /// goes on in the background, as it does once the linger time has
    /// passed. With unread bytes from the peer, or while the loop quits, it
    /// is close() itself. For a thread that other connections share.
    bool closeWhenSent();

    /// Closes at once: unsent data is dropped and the peer sees a reset,
    /// without the linger wait. For a connection whose send failed or ran
    /// out of time. False as close() is.
    bool abort();

    /// The code described above: errno, a negative getaddrinfo code, or 0.
    int lastError() const { return failure_.code; }
    /// The last operation's failure; kind None when it succeeded.
    const LinkError& lastFailure() const { return failure_; }

    /// The port for the next connection; a change takes effect at the next
    /// sendText, which then reconnects.
    void setPort(std::uint16_t port) { requestedPort_ = port; }

    /// Resolves the host and connects to it on the requested port, which
    /// (when non-zero) becomes the connected port even if the attempt fails.
    /// A name that resolves to the other family than the socket's gets a new
    /// socket of that family, with the same options. False on a failed
    /// look-up (address left 0), with no socket, on a refused or timed-out
    /// connection.
    bool connect();

    /// How a connection begun with startConnect stands.
    enum class ConnectProgress {
        Connected,   ///< the connection is up
        Connecting,  ///< the handshake has not finished yet
        Failed,      ///< refused, unreachable, failed look-up or no socket; lastError() tells
    };

    /// connect() without waiting, for callers that watch the connection
    /// themselves: resolves the host (a host name blocks as in connect) and
    /// begins the connection on the requested port, which becomes the
    /// connected port. Then poll connectProgress() (nativeHandle() turns
    /// writable when the handshake ends) until it leaves Connecting.
    ConnectProgress startConnect();
    /// Looks, without waiting, how the connection begun by startConnect
    /// stands. Failed records the socket's error.
    ConnectProgress connectProgress();
    /// True when the peer has closed or reset a connected socket (or there is
    /// no socket); bytes the peer sent are left unread. Does not wait.
    bool peerClosed() const;

    /// Sends `text` up to its terminating NUL. When the requested port
    /// differs from the connected one, it first (re)connects: the socket of
    /// an earlier connection is closed and a new one created; a connection
    /// that fails gives false with its own error, nothing sent. True exactly
    /// when every byte was sent; an empty text only connects (true when the
    /// socket is connected). False with a null text or no socket.
    bool sendText(const char* text);
    /// The same for bytes: they are cut at the first NUL, as a text would be.
    bool sendText(std::string_view text);
    /// Asked when the event loop is woken while a send waits for room in the
    /// socket: true stops the send there (the rest stays unsent, the result
    /// is false and no failure is recorded). Whoever sets the condition wakes
    /// the loop.
    using StopCheck = std::function<bool()>;
    /// sendText() of bytes that the caller has already cut at their NULs
    /// (none among them): they go as they are, without a second scan, in as
    /// few sends as the socket takes; `stop` may end a long send early.
    bool sendBytes(std::string_view bytes, const StopCheck& stop = {});
    /// sendBytes() of `bytes` that were read from offset `at` of the open
    /// file `fd`: the kernel takes them from the file's pages (sendfile),
    /// with no copy through this process. What the file no longer holds
    /// there (it shrank meanwhile) goes from `bytes`, so the same bytes go.
    bool sendFileBytes(std::string_view bytes, int fd, long at, const StopCheck& stop = {});
    /// sendText() with one bound for the whole text: it gives up with
    /// ETIMEDOUT `limitMs` after it began, however slowly the peer keeps
    /// taking bytes meanwhile (sendText's bound is 30 s without progress).
    bool sendWithin(std::string_view text, TickMs limitMs);

    /// Reads the reply one byte at a time, so bytes after its end mark stay
    /// for the next call. NUL bytes are dropped. Ends with true at EOT (0x04),
    /// or at a '$' directly after a stored ']'; the end mark is stored and a
    /// NUL written after it. At most buffer.size() - 1 characters are stored,
    /// so the NUL always fits. False when the peer closes, on an error or
    /// time-out, or when the buffer fills without an end mark (its contents
    /// are then not a reply, though still NUL-terminated). False with an
    /// empty buffer or no socket.
    bool receiveReply(std::span<char> buffer);

    const std::string& host() const { return host_; }
    std::uint16_t requestedPort() const { return requestedPort_; }
    std::uint16_t connectedPort() const { return connectedPort_; }
    /// The address of the last resolution (port and address in network
    /// order): AF_INET or AF_INET6; an IPv4 address 0 after a failed look-up.
    const sockaddr_storage& endpoint() const { return address_; }
    /// endpoint() as IPv4; meaningful when its family is AF_INET.
    const sockaddr_in& address() const { return reinterpret_cast<const sockaddr_in&>(address_); }
    /// endpoint() as text for the operator: "127.0.0.1:3001", "[::1]:3001",
    /// with the host name behind it when one was looked up
    /// ("192.0.2.7:3001 (sign.example)").
    std::string peerText() const;
    /// AF_INET for a dotted quad, AF_INET6 for an IPv6 literal (brackets and
    /// a zone allowed), nothing for a host name.
    static std::optional<int> literalFamily(const std::string& host);
    bool hasSocket() const { return fd_ >= 0; }
    /// The socket descriptor, -1 when there is none; still owned by the client.
    int nativeHandle() const { return fd_; }

private:
    bool openSocket(int family);
    bool resolve();
    /// Replaces the socket when the resolved family is not its own; false
    /// (error recorded) when no socket could be made.
    bool socketForAddress();
    socklen_t addressLength() const;
    /// Waits until the socket is ready for `events` or `timeoutMs` pass;
    /// false (error recorded) on time-out or when the loop is quitting, and
    /// false with no error when the loop is woken and `stop` says so.
    bool waitSocket(short events, TickMs timeoutMs, const StopCheck& stop = {});
    /// The same up to the loop tick `deadline`.
    bool waitSocketUntil(short events, TickMs deadline, const StopCheck& stop = {});
    /// (Re)connects when the port changed, then sends bytes without NULs;
    /// `limitMs` > 0 bounds the whole send, 0 each wait for room.
    /// A file's pages as the source of sendCut's bytes: `fd` < 0 for none.
    struct FileSource {
        int fd = -1;
        long at = 0;
    };
    bool sendCut(std::string_view text, const StopCheck& stop, TickMs limitMs, FileSource file);
    bool sendAll(const char* data, std::size_t length, const StopCheck& stop, TickMs limitMs);
    /// sendAll() from the file's pages; the rest from `data` once the file
    /// has no more bytes there or cannot be sent from.
    bool sendAllFromFile(const char* data, std::size_t length, FileSource file, const StopCheck& stop);
    /// Waits for room after a send that would block; false when the wait ended the send.
    bool waitForRoom(const StopCheck& stop, TickMs deadline);

    std::string host_;
    EventLoop& loop_;
    LinkError failure_;
    sockaddr_storage address_{};
    int fd_ = -1;
    int family_ = AF_INET;
    std::uint16_t requestedPort_ = 0;
    std::uint16_t connectedPort_ = 0;
};

}  // namespace vexil::ports
