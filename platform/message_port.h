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
// Only peers of the same user are served; a wrong magic, a short frame or
// more than 64 MiB of data is refused with result 0 and not acted on.
#pragma once

#include "platform/event_loop.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vexil {

enum class MessageKind : std::uint32_t {
    CopyData = 1,
    Show = 2,
};

struct PortMessage {
    MessageKind kind = MessageKind::CopyData;
    std::uint64_t wParam = 0;
    std::uint64_t dwData = 0;
    std::string data; ///< the bytes of the copy-data block
};

/// Limits of the wire format.
inline constexpr std::uint32_t kMaxPortData = 64u * 1024u * 1024u;
inline constexpr TickMs kPortSendTimeoutMs = 30'000;

/// True when `name` may name a class: letters, digits, '.', '_' and '-' only, not empty.
bool validClassName(std::string_view name);

/// The socket path of a class; nullopt when the name is not valid or the
/// folder is not safe (not the user's own, or open to others).
std::optional<std::filesystem::path> portPath(std::string_view className, std::string* error = nullptr);

/// A registered class: listens while it lives, removes its socket when destroyed.
class MessagePort {
public:
    /// Handles one message on the loop's thread; the return value is the reply.
    using Handler = std::function<std::int64_t(const PortMessage&)>;

    /// Registers `className` and serves it on `loop` (which must outlive the
    /// port). Fails (nullptr, reason in `error`) when the name is invalid, the
    /// folder is unsafe, or another live program holds the class. A socket
    /// left by a program that died is removed and bound again.
    static std::unique_ptr<MessagePort> registerClass(std::string_view className, EventLoop& loop, Handler handler,
                                                      std::string* error = nullptr);
    virtual ~MessagePort() = default;
    virtual const std::string& className() const = 0;

protected:
    MessagePort() = default;
};

/// FindWindowA(class, NULL): true when the class's socket accepts a connection.
bool findClass(std::string_view className);

/// SendMessageA(WM_COPYDATA): delivers the message and waits up to
/// `timeoutMs` for the reply. Returns the receiver's result, or 0 when there
/// is no such class, the receiver refused, or no reply came in time.
std::int64_t sendCopyData(std::string_view className, std::uint64_t wParam, std::uint64_t dwData,
                          std::string_view data, TickMs timeoutMs = kPortSendTimeoutMs);

/// The "show" request: restore when minimised, bring to the front.
std::int64_t sendShow(std::string_view className, TickMs timeoutMs = kPortSendTimeoutMs);

} // namespace vexil
