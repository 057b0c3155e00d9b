// Bytes from a peer of a message port: the first byte of the input sets the
// size of the pieces the rest is written in, the peer then closes its
// sending side and waits. Whatever comes, the receiver answers at most once
// with a well-formed reply (or closes), never hands on more data than its
// limit, and hands on exactly what a well-formed request holds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/message_port.h"
#include "platform/virtual_loop.h"

namespace {

constexpr std::uint32_t kLimit = 1024;

struct Receiver {
    vexil::VirtualClock clock;
    vexil::VirtualLoop loop{clock};
    std::unique_ptr<vexil::MessagePort> port;
    int calls = 0;
    std::size_t lastSize = 0;
    sockaddr_un addr{};
};

Receiver& receiver() {
    static Receiver* r = [] {
        char dir[] = "/tmp/vexil-frame-fuzz-XXXXXX";
        if (!::mkdtemp(dir)) std::abort();
        ::setenv("XDG_RUNTIME_DIR", dir, 1);
        auto* made = new Receiver;
        made->port = vexil::MessagePort::registerClass(
            "FrameFuzz", made->loop,
            [made](const vexil::PortMessage& m) {
                ++made->calls;
                made->lastSize = m.data.size();
                if (m.data.size() > kLimit) std::abort();
                return std::int64_t{42};
            },
            nullptr, kLimit);
        if (!made->port) std::abort();
        const auto path = vexil::portPath("FrameFuzz");
        made->addr.sun_family = AF_UNIX;
        std::strncpy(made->addr.sun_path, path->c_str(), sizeof made->addr.sun_path - 1);
        return made;
    }();
    return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Receiver& r = receiver();
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&r.addr), sizeof r.addr) != 0) std::abort();
    const int callsBefore = r.calls;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        if (::send(fd, bytes.data() + at, n, MSG_NOSIGNAL) < 0) break;  // the receiver closed early
        r.loop.dispatchPending();
    }
    ::shutdown(fd, SHUT_WR);

    std::string reply;
    const vexil::TickMs deadline = r.clock.ticks() + 60'000;
    while (r.clock.ticks() < deadline) {
        vexil::WaitFd w{fd, POLLIN, 0};
        if (r.loop.waitUntil(deadline, std::span(&w, 1)) != vexil::WaitStatus::Ready) continue;
        char buf[64];
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0) break;
        reply.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!reply.empty() && (reply.size() != 16 || reply.compare(0, 4, "VXWR") != 0)) std::abort();
    if (r.calls > callsBefore + 1) std::abort();

    // A well-formed copy-data request within the limit is handed on whole.
    if (bytes.size() >= 28 && bytes.compare(0, 4, "VXWM") == 0 && bytes[4] == 1 && !bytes[5] && !bytes[6] &&
        !bytes[7]) {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[24 + i])) << (8 * i);
        if (length <= kLimit && bytes.size() >= 28 + length) {
            if (r.calls != callsBefore + 1 || r.lastSize != length) std::abort();
        }
    }
    return 0;
}
