#include "platform/message_port.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/stream_listener.h"

namespace vexil {

namespace {

constexpr std::size_t kHeaderSize = 28;
constexpr std::size_t kReplySize = 16;
constexpr std::array<unsigned char, 4> kRequestMagic{'V', 'X', 'W', 'M'};
constexpr std::array<unsigned char, 4> kReplyMagic{'V', 'X', 'W', 'R'};
/// Bytes taken from one connection per wakeup, so one big request does not
/// keep the loop from everything else.
constexpr std::size_t kReadBudget = 1024 * 1024;
/// Data buffers grow by at most this much per read: the length field alone
/// does not make the receiver allocate 64 MiB.
constexpr std::size_t kReadChunk = 256 * 1024;
/// Connections being read at once; beyond that, new ones wait in the backlog.
constexpr std::size_t kMaxConnections = 128;
/// What a large request leaves of the budget: room for a short request on
/// every connection, so large ones never keep a short one out.
constexpr std::size_t kShortRoom = kMaxConnections * kReadChunk;
static_assert(kShortRoom < kPortBufferBudget);
/// Pause after accept() fails for lack of descriptors or memory, instead of
/// spinning on a listening socket that stays readable.
constexpr TickMs kAcceptRetryMs = 100;
/// A connection that has sent no header this long after it came may give its
/// place to a new one when all places are taken; while none may, the port
/// looks again this often.
constexpr TickMs kEvictIdleMs = 250;

/// Owns one descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    /// Gives the descriptor up to the caller.
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string systemText(const std::string& what, int err) { return what + ": " + std::strerror(err); }

void putLe(unsigned char* p, std::uint64_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint64_t getLe(const unsigned char* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

bool makeAddress(const std::filesystem::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string& s = path.native();
    if (s.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

const sockaddr* asSockaddr(const sockaddr_un& addr) {
    // The socket API takes the generic address type; sockaddr_un is one of its forms.
    return reinterpret_cast<const sockaddr*>(&addr);
}

bool samePeerUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
    return cred.uid == ::geteuid();
}

/// Milliseconds left until `deadline` on the monotonic clock, as a poll time-out.
int msLeft(TickMs deadline) {
    const TickMs now = SystemClock::instance().ticks();
    if (now >= deadline) return 0;
    return static_cast<int>(std::min<TickMs>(deadline - now, std::numeric_limits<int>::max()));
}

enum class Probe { Live, Stale, Missing, Unknown };

/// Whether a listener answers at `addr`. A full backlog (EAGAIN) still means
/// a live listener; only a refused connection marks the socket as stale.
Probe probe(const sockaddr_un& addr, int* err = nullptr) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        if (err) *err = errno;
        return Probe::Unknown;
    }
    if (::connect(fd.get(), asSockaddr(addr), sizeof addr) == 0) return Probe::Live;
    const int e = errno;
    if (err) *err = e;
    switch (e) {
    case EAGAIN: return Probe::Live;
    case ECONNREFUSED: return Probe::Stale;
    case ENOENT: return Probe::Missing;
    default: return Probe::Unknown;
    }
}

/// Refuses a folder that is a link, not a folder, another user's, or open to others.
bool safeFolder(const std::filesystem::path& dir, std::string* error) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        setError(error, systemText("message port folder " + dir.string(), errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        setError(error, "message port folder " + dir.string() + " is not a folder");
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        setError(error, "message port folder " + dir.string() + " belongs to another user");
        return false;
    }
    if (st.st_mode & (S_IWGRP | S_IXGRP | S_IWOTH | S_IXOTH)) {
        setError(error, "message port folder " + dir.string() + " is open to other users");
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> portFolder(std::string* error) {
    std::filesystem::path dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative runtime folder is not one (it would depend on the working folder).
    if (runtime && runtime[0] == '/') {
        const std::filesystem::path parent(runtime);
        struct stat st {};
        // Others must not be able to swap our folder out under us.
        if (::stat(parent.c_str(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX)) {
            setError(error, "runtime folder " + parent.string() + " is writable by others");
            return std::nullopt;
        }
        dir = parent / "vexil";
    } else {
        dir = "/tmp/vexil-" + std::to_string(::geteuid());
    }
    if (::mkdir(dir.c_str(), 0700) == 0) {
        // mkdir honours the umask; the folder must still be usable by its owner.
        ::chmod(dir.c_str(), 0700);
    } else if (errno != EEXIST) {
        setError(error, systemText("cannot create message port folder " + dir.string(), errno));
        return std::nullopt;
    }
    if (!safeFolder(dir, error)) return std::nullopt;
    return dir;
}

/// Takes the folder's registration lock for its lifetime.
class FolderLock {
public:
    explicit FolderLock(int dirFd) : fd_(dirFd) {
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~FolderLock() { ::flock(fd_, LOCK_UN); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

/// Writes the reply without waiting: a fresh connection's send buffer always
/// has room for 16 bytes, and a peer that has gone away is no error of ours.
void sendReply(int fd, std::int64_t result) {
    std::array<unsigned char, kReplySize> reply{};
    std::copy(kReplyMagic.begin(), kReplyMagic.end(), reply.begin());
    putLe(reply.data() + 4, static_cast<std::uint64_t>(result), 8);
    [[maybe_unused]] const auto n = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

/// True when the peer of `fd` has closed the connection (not only its
/// sending side: a half-closed peer still waits for the reply) or it failed.
bool peerGaveUp(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    return (p.revents & (POLLHUP | POLLERR)) != 0;
}

class PortImpl final : public MessagePort {
public:
    PortImpl(std::string name, std::filesystem::path path, EventLoop& loop, Handler handler, Fd dirFd, Fd listenFd,
             dev_t dev, ino_t ino, std::uint32_t maxData)
        : maxData_(std::min(maxData, kMaxPortData)),
          name_(std::move(name)),
          path_(std::move(path)),
          loop_(loop),
          handler_(std::make_shared<Handler>(std::move(handler))),
          dirFd_(std::move(dirFd)),
          dev_(dev),
          ino_(ino) {
        StreamListener::Rules rules;
        rules.connections = kMaxConnections;
        rules.whenFull = StreamListener::WhenFull::WaitForRoom;
        rules.acceptRestMs = kAcceptRetryMs;
        rules.fullRetryMs = kEvictIdleMs;
        rules.silentConnections = kPortSilentConnections;
        rules.bufferBudget = kPortBufferBudget;
        StreamListener::Handlers handlers;
        handlers.admit = samePeerUser;  // another user's peer is closed unanswered
        handlers.opened = [this](StreamListener::Id id, int) { opened(id); };
        handlers.readable = [this](StreamListener::Id id) { readable(id); };
        handlers.mayEvict = [this](StreamListener::Id id) { return idle(id); };
        handlers.standing = [this](StreamListener::Id id) { return standing(id); };
        handlers.closing = [this](StreamListener::Id id) {
            forget(id);
            sendReply(listener_->descriptor(id), 0);
        };
        listener_ = std::make_unique<StreamListener>(loop, listenFd.release(), rules, std::move(handlers));
    }

    ~PortImpl() override {
        *alive_ = false;
        while (!conns_.empty()) forget(conns_.begin()->first);
        // Closing tells waiting senders there is no reply; the listening
        // socket is closed (with the listener) after its file is removed.
        listener_->forEach([this](StreamListener::Id id) { listener_->close(id); });
        removeSocketIfOurs();
    }

    const std::string& className() const override { return name_; }

    PortLoad load() const override {
        PortLoad l;
        l.connections = listener_->openConnections();
        l.silent = listener_->silentConnections();
        l.reservedBytes = listener_->reservedBytes();
        for (const auto& [id, c] : conns_) l.bufferedBytes += c.message.data.size();
        return l;
    }

private:
    using Id = StreamListener::Id;

    /// A request being read; its descriptor is the listener's.
    struct Connection {
        EventLoop::Id deadline = 0;
        EventLoop::Id headerDeadline = 0;
        std::array<unsigned char, kHeaderSize> header{};
        std::size_t headerHave = 0;
        std::size_t dataLength = 0;
        std::size_t dataHave = 0;
        PortMessage message;
    };

    void opened(Id id) {
        Connection& c = conns_[id];
        c.deadline = loop_.startTimer(kPortReceiveTimeoutMs, [this, id] { expire(id); });
        c.headerDeadline = loop_.startTimer(kPortHeaderTimeoutMs, [this, id] { expire(id); });
    }

    /// Whether the connection may give its place to a new one: it came at
    /// least kEvictIdleMs ago, has not sent its header, and no bytes wait
    /// to be read from it.
    bool idle(Id id) const {
        const auto it = conns_.find(id);
        if (it == conns_.end() || it->second.headerHave >= kHeaderSize) return false;
        if (loop_.clock().ticks() - listener_->openedAt(id) < kEvictIdleMs) return false;
        pollfd p{listener_->descriptor(id), POLLIN, 0};
        return ::poll(&p, 1, 0) <= 0;
    }

    /// A connection without its header gives its place before one part of
    /// the way there; one whose header came is in its request.
    StreamListener::Standing standing(Id id) const {
        const auto it = conns_.find(id);
        if (it == conns_.end() || it->second.headerHave >= kHeaderSize) return StreamListener::Standing::Held;
        return it->second.headerHave == 0 ? StreamListener::Standing::Silent : StreamListener::Standing::Partial;
    }

    /// Drops what was read of the connection's request and its deadlines.
    void forget(Id id) {
        const auto it = conns_.find(id);
        if (it == conns_.end()) return;
        if (it->second.deadline) loop_.stopTimer(it->second.deadline);
        if (it->second.headerDeadline) loop_.stopTimer(it->second.headerDeadline);
        conns_.erase(it);
    }

    /// Takes the connection out of the listener: the descriptor is the caller's.
    Fd take(Id id) {
        forget(id);
        return Fd(listener_->release(id));
    }

    /// A deadline of the connection passed. Bytes that arrived while the loop
    /// was busy elsewhere count: they are read first, and only a request
    /// that is still short is answered 0.
    void expire(Id id) {
        // The read may deliver, and the handler may destroy this port.
        const std::shared_ptr<bool> alive = alive_;
        readable(id);
        if (*alive) finish(id, 0);
    }

    /// Answers `result` and closes; the handler is not called.
    void finish(Id id, std::int64_t result) {
        if (const Fd fd = take(id); fd.valid()) sendReply(fd.get(), result);
    }

    /// Checks the request header; false means the request is refused.
    bool acceptHeader(Connection& c) const {
        if (!std::equal(kRequestMagic.begin(), kRequestMagic.end(), c.header.begin())) return false;
        const auto kind = static_cast<std::uint32_t>(getLe(c.header.data() + 4, 4));
        if (kind != static_cast<std::uint32_t>(MessageKind::CopyData) &&
            kind != static_cast<std::uint32_t>(MessageKind::Show))
            return false;
        const auto length = static_cast<std::uint32_t>(getLe(c.header.data() + 24, 4));
        if (length > maxData_) return false;
        c.message.kind = static_cast<MessageKind>(kind);
        c.message.wParam = getLe(c.header.data() + 8, 8);
        c.message.dwData = getLe(c.header.data() + 16, 8);
        c.dataLength = length;
        return true;
    }

    void readable(Id id) {
        auto it = conns_.find(id);
        if (it == conns_.end()) return;
        Connection& c = it->second;
        std::size_t budget = kReadBudget;
        while (budget > 0) {
            unsigned char* dst;
            std::size_t want;
            if (c.headerHave < kHeaderSize) {
                dst = c.header.data() + c.headerHave;
                want = kHeaderSize - c.headerHave;
            } else {
                if (c.message.data.size() == c.dataHave)
                    c.message.data.resize(std::min(c.dataLength, c.dataHave + kReadChunk));
                dst = reinterpret_cast<unsigned char*>(c.message.data.data()) + c.dataHave;
                want = std::min(c.message.data.size() - c.dataHave, budget);
            }
            const long n = listener_->receive(id, reinterpret_cast<char*>(dst), want);
            if (n < 0) return;  // nothing more yet
            if (n == 0) {
                finish(id, 0);  // short frame, or reset by the peer
                return;
            }
            const auto got = static_cast<std::size_t>(n);
            budget -= std::min(budget, got);
            if (c.headerHave < kHeaderSize) {
                c.headerHave += got;
                if (c.headerHave == kHeaderSize) {
                    // The data's room comes from the budget all connections share.
                    if (!acceptHeader(c) ||
                        !listener_->reserve(id, c.dataLength, c.dataLength > kReadChunk ? kShortRoom : 0)) {
                        finish(id, 0);
                        return;
                    }
                    // The room once (its pages are touched only as data comes), so a
                    // large request is not copied into ever larger buffers.
                    c.message.data.reserve(c.dataLength);
                    loop_.stopTimer(c.headerDeadline);
                    c.headerDeadline = 0;
                }
            } else {
                c.dataHave += got;
            }
            if (c.headerHave == kHeaderSize && c.dataHave == c.dataLength) {
                deliver(id);
                return;
            }
        }
    }

    void deliver(Id id) {
        PortMessage message = std::move(conns_.at(id).message);
        const Fd fd = take(id);
        if (!fd.valid()) return;
        // A sender that has given up (it timed out while this loop was busy,
        // or died) is not acted for: it would count its request as failed.
        if (peerGaveUp(fd.get())) return;
        // The handler may run nested waits (which serve other connections) or
        // even destroy this port: from here on only locals are used.
        const std::shared_ptr<Handler> handler = handler_;
        std::int64_t result = 0;
        if (*handler) {
            try {
                result = (*handler)(message);
            } catch (...) {
                result = 0;
            }
        }
        sendReply(fd.get(), result);
    }

    void removeSocketIfOurs() {
        FolderLock lock(dirFd_.get());
        struct stat st {};
        if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) ::unlink(path_.c_str());
    }

    std::uint32_t maxData_;
    std::string name_;
    std::filesystem::path path_;
    EventLoop& loop_;
    std::shared_ptr<Handler> handler_;
    Fd dirFd_;   ///< the folder, for its registration lock
    dev_t dev_;  ///< identity of the socket file this port bound
    ino_t ino_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<Id, Connection> conns_;
    std::unique_ptr<StreamListener> listener_;  ///< holds the listening socket
};

/// `timeoutMs` from now on the system clock, without overflow.
TickMs deadlineAfter(TickMs timeoutMs) {
    const TickMs now = SystemClock::instance().ticks();
    return timeoutMs > std::numeric_limits<TickMs>::max() - now ? std::numeric_limits<TickMs>::max() : now + timeoutMs;
}

/// Sleeps until `fd` is ready for `events` or `deadline` passes; false when
/// time ran out or the poll failed.
bool waitReady(int fd, short events, TickMs deadline) {
    pollfd p{fd, events, 0};
    const int left = msLeft(deadline);
    if (left == 0) return false;
    return ::poll(&p, 1, left) >= 0 || errno == EINTR;
}

/// Connects to the class's socket. A blocking connect waits while the
/// receiver's backlog is full; the send time-out bounds that wait by the
/// caller's deadline. The socket is non-blocking afterwards.
Fd connectBefore(const sockaddr_un& addr, TickMs deadline) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return Fd();
    while (true) {
        const int left = msLeft(deadline);
        if (left == 0) return Fd();
        timeval tv{};
        tv.tv_sec = left / 1000;
        tv.tv_usec = (left % 1000) * 1000;
        ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (::connect(fd.get(), asSockaddr(addr), sizeof addr) == 0) break;
        if (errno != EINTR) return Fd();
    }
    if (!samePeerUser(fd.get())) return Fd();
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0) return Fd();
    return fd;
}

std::array<unsigned char, kHeaderSize> requestHeader(MessageKind kind, std::uint64_t wParam, std::uint64_t dwData,
                                                     std::size_t length) {
    std::array<unsigned char, kHeaderSize> header{};
    std::copy(kRequestMagic.begin(), kRequestMagic.end(), header.begin());
    putLe(header.data() + 4, static_cast<std::uint32_t>(kind), 4);
    putLe(header.data() + 8, wParam, 8);
    putLe(header.data() + 16, dwData, 8);
    putLe(header.data() + 24, length, 4);
    return header;
}

/// Writes the header and the data, gathering both into each write.
bool sendRequest(int fd, const std::array<unsigned char, kHeaderSize>& header, std::string_view data, TickMs deadline) {
    std::size_t sent = 0;
    const std::size_t total = kHeaderSize + data.size();
    while (sent < total) {
        iovec iov[2];
        int count = 0;
        if (sent < kHeaderSize) {
            iov[count++] = iovec{const_cast<unsigned char*>(header.data()) + sent, kHeaderSize - sent};
            if (!data.empty()) iov[count++] = iovec{const_cast<char*>(data.data()), data.size()};
        } else {
            const std::size_t off = sent - kHeaderSize;
            iov[count++] = iovec{const_cast<char*>(data.data()) + off, data.size() - off};
        }
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = static_cast<std::size_t>(count);
        const ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;  // EPIPE: the receiver gave up
        if (!waitReady(fd, POLLOUT, deadline)) return false;
    }
    return true;
}

/// The receiver's result, or nullopt when it closed without a whole reply,
/// answered with another magic, or time ran out.
std::optional<std::int64_t> receiveReply(int fd, TickMs deadline) {
    std::array<unsigned char, kReplySize> reply{};
    std::size_t have = 0;
    while (have < kReplySize) {
        const ssize_t n = ::recv(fd, reply.data() + have, kReplySize - have, 0);
        if (n > 0) {
            have += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) return std::nullopt;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return std::nullopt;
        if (!waitReady(fd, POLLIN, deadline)) return std::nullopt;
    }
    if (!std::equal(kReplyMagic.begin(), kReplyMagic.end(), reply.begin())) return std::nullopt;
    return static_cast<std::int64_t>(getLe(reply.data() + 4, 8));
}

/// One request on a fresh connection; 0 on any failure.
std::int64_t sendFrame(std::string_view className, MessageKind kind, std::uint64_t wParam, std::uint64_t dwData,
                       std::string_view data, TickMs timeoutMs) {
    if (data.size() > kMaxPortData || timeoutMs == 0) return 0;
    const auto path = portPath(className);
    sockaddr_un addr{};
    if (!path || !makeAddress(*path, addr)) return 0;
    const TickMs deadline = deadlineAfter(timeoutMs);
    const Fd fd = connectBefore(addr, deadline);
    if (!fd.valid()) return 0;
    if (!sendRequest(fd.get(), requestHeader(kind, wParam, dwData, data.size()), data, deadline)) return 0;
    return receiveReply(fd.get(), deadline).value_or(0);
}

}  // namespace

bool validClassName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
               ch == '_' || ch == '-';
    });
}

std::optional<std::filesystem::path> portPath(std::string_view className, std::string* error) {
    if (!validClassName(className)) {
        setError(error, "invalid class name \"" + std::string(className) + "\"");
        return std::nullopt;
    }
    auto dir = portFolder(error);
    if (!dir) return std::nullopt;
    std::filesystem::path path = *dir / std::string(className);
    sockaddr_un addr{};
    if (!makeAddress(path, addr)) {
        setError(error, "class name \"" + std::string(className) + "\" is too long for a socket path");
        return std::nullopt;
    }
    return path;
}

std::unique_ptr<MessagePort> MessagePort::registerClass(std::string_view className, EventLoop& loop, Handler handler,
                                                        std::string* error, std::uint32_t maxData) {
    const auto path = portPath(className, error);
    if (!path) return nullptr;
    sockaddr_un addr{};
    makeAddress(*path, addr);

    Fd dirFd(::open(path->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dirFd.valid()) {
        setError(error, systemText("cannot open " + path->parent_path().string(), errno));
        return nullptr;
    }
    // Probe, removal of a stale socket and bind happen under the folder's
    // lock: without it, two programs could each find the same stale socket,
    // and the second would unlink the first one's fresh socket.
    FolderLock lock(dirFd.get());

    Fd listenFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listenFd.valid()) {
        setError(error, systemText("socket", errno));
        return nullptr;
    }
    for (int attempt = 0;; ++attempt) {
        if (::bind(listenFd.get(), asSockaddr(addr), sizeof addr) == 0) break;
        const int bindErr = errno;
        if (bindErr != EADDRINUSE || attempt >= 3) {
            setError(error, systemText("cannot bind " + path->string(), bindErr));
            return nullptr;
        }
        int probeErr = 0;
        switch (probe(addr, &probeErr)) {
        case Probe::Live:
            setError(error, "class \"" + std::string(className) + "\" is registered by another program");
            return nullptr;
        case Probe::Missing: continue;  // removed meanwhile by a program that does not take the lock
        case Probe::Unknown: setError(error, systemText("cannot check " + path->string(), probeErr)); return nullptr;
        case Probe::Stale: break;
        }
        struct stat st {};
        if (::lstat(path->c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
            setError(error, path->string() + " is in the way and is not a socket");
            return nullptr;
        }
        if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
            setError(error, systemText("cannot remove stale socket " + path->string(), errno));
            return nullptr;
        }
    }
    struct stat st {};
    if (::listen(listenFd.get(), SOMAXCONN) != 0 || ::lstat(path->c_str(), &st) != 0) {
        const int e = errno;
        ::unlink(path->c_str());
        setError(error, systemText("cannot listen on " + path->string(), e));
        return nullptr;
    }
    return std::make_unique<PortImpl>(std::string(className), *path, loop, std::move(handler), std::move(dirFd),
                                      std::move(listenFd), st.st_dev, st.st_ino, maxData);
}

bool findClass(std::string_view className) {
    const auto path = portPath(className);
    sockaddr_un addr{};
    return path && makeAddress(*path, addr) && probe(addr) == Probe::Live;
}

std::int64_t sendCopyData(std::string_view className, std::uint64_t wParam, std::uint64_t dwData, std::string_view data,
                          TickMs timeoutMs) {
    return sendFrame(className, MessageKind::CopyData, wParam, dwData, data, timeoutMs);
}

std::int64_t sendShow(std::string_view className, TickMs timeoutMs) {
    return sendFrame(className, MessageKind::Show, 0, 0, {}, timeoutMs);
}

}  // namespace vexil
