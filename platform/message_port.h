// Message ports: what window classes and WM_COPYDATA are to the suite.
// A program that registers a class listens on a Unix stream socket at
// $XDG_RUNTIME_DIR/vexil/<class> (or /tmp/vexil-<uid>/<class>); another
// program finds the class by connecting and sends one message per connection:
//
//   offset size request (little-endian)
//   0      4    magic "VXWM"
//   4      4    kind: 1 = WM_COPYDATA, 2 = show
//   8      8    wParam
//   16     8    dwData (the copy-data code)
//   24     4    cbData
//   28     n    data
//   reply: "VXWR", then the result as a signed 64-bit integer.
//
// Only peers of the same user are served; a wrong magic, an unknown kind, a
// short frame or more data than the receiver takes (it states its own limit,
// at most 64 MiB) is refused with result 0 and not
// acted on; nor is a request whose sender closed its side before the
// receiver got to it (it gave up waiting). A connection that has not delivered its whole request within
// kPortReceiveTimeoutMs (its header within kPortHeaderTimeoutMs) is answered
// 0 and closed, so a stalled peer never holds the receiver up: requests are
// read without blocking, on the loop. When the receiver reads as many
// connections as it takes at once, a new one takes the place of the oldest
// that has not sent its header yet, so idle connections never keep a good
// sender waiting; nor are more than kPortSilentConnections connections
// that have sent nothing kept (the first of them goes). The data of all
// requests being read at once takes at most kPortBufferBudget bytes: a
// header announcing more than is left of it is refused (result 0).
//
// The folder is created with mode 0700 and refused when it is a symbolic
// link, belongs to another user or lets others in. Registrations of one
// folder are serialised by an flock on the folder, so two programs that start
// at once over a stale socket cannot both take the class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/event_loop.h"

namespace vexil {

enum class MessageKind : std::uint32_t {
    CopyData = 1,
    Show = 2,
};

struct PortMessage {
    MessageKind kind = MessageKind::CopyData;
    std::uint64_t wParam = 0;
    std::uint64_t dwData = 0;
    std::string data;  ///< the bytes of the copy-data block
};

/// Limits of the wire format.
inline constexpr std::uint32_t kMaxPortData = 64u * 1024u * 1024u;
inline constexpr TickMs kPortSendTimeoutMs = 30'000;
/// How long the receiver waits for the whole request of one connection.
inline constexpr TickMs kPortReceiveTimeoutMs = 10'000;
/// How long it waits for a request's header: a sender writes it at once.
inline constexpr TickMs kPortHeaderTimeoutMs = 2'000;
/// What the data of all requests being read at once may take together.
inline constexpr std::size_t kPortBufferBudget = std::size_t{256} * 1024 * 1024;
/// Connections that have sent nothing yet that the receiver keeps.
inline constexpr std::size_t kPortSilentConnections = 16;

/// What a port holds now.
struct PortLoad {
    std::size_t connections = 0;    ///< connections being read
    std::size_t silent = 0;         ///< of them, those that have sent nothing
    std::size_t reservedBytes = 0;  ///< budget taken by the headers read
    std::size_t bufferedBytes = 0;  ///< data buffered
};

/// True when `name` may name a class: letters, digits, '.', '_' and '-' only,
/// not empty, and neither "." nor ".." (which would name folders).
bool validClassName(std::string_view name);

/// The socket path of a class, creating the folder when it is missing;
/// nullopt (reason in `error`) when the name is not valid, the path does not
/// fit a socket address (107 bytes), or the folder is not safe.
std::optional<std::filesystem::path> portPath(std::string_view className, std::string* error = nullptr);

/// A registered class: listens while it lives, removes its socket when destroyed.
class MessagePort {
public:
    /// Handles one message on the loop's thread; the return value is the reply.
    /// It may run nested waits of the loop. An exception it throws is taken
    /// as result 0. An empty handler answers every message with 0. The
    /// message is the handler's own: it may take the data out.
    using Handler = std::function<std::int64_t(PortMessage&)>;

    /// Registers `className` and serves it on `loop` (which must outlive the
    /// port). Fails (nullptr, reason in `error`) when the name is invalid, the
    /// folder is unsafe, or another live program holds the class. A socket
    /// left by a program that died is removed and bound again. The
    /// destructor removes the socket only while it is still this port's.
    /// `maxData` is the largest copy-data block this receiver takes (at most
    /// kMaxPortData): a request announcing more is refused at its header.
    static std::unique_ptr<MessagePort> registerClass(std::string_view className, EventLoop& loop, Handler handler,
                                                      std::string* error = nullptr,
                                                      std::uint32_t maxData = kMaxPortData);
    virtual ~MessagePort() = default;
    virtual const std::string& className() const = 0;
    virtual PortLoad load() const = 0;

protected:
    MessagePort() = default;
};

/// FindWindowA(class, NULL): true when the class's socket accepts a connection.
bool findClass(std::string_view className);

/// SendMessageA(WM_COPYDATA): delivers the message and waits up to
/// `timeoutMs` for the reply. Returns the receiver's result, or 0 when there
/// is no such class, the receiver refused, or no reply came in time (the
/// time-out covers connecting, writing and the reply). Blocks the calling
/// thread without running any loop, as SendMessageA does; a receiver that
/// goes away never raises SIGPIPE here. More than kMaxPortData bytes are not
/// sent (result 0). A class of this very thread's loop would only time out.
std::int64_t sendCopyData(std::string_view className, std::uint64_t wParam, std::uint64_t dwData, std::string_view data,
                          TickMs timeoutMs = kPortSendTimeoutMs);

/// The "show" request: restore when minimised, bring to the front.
std::int64_t sendShow(std::string_view className, TickMs timeoutMs = kPortSendTimeoutMs);

}  // namespace vexil
