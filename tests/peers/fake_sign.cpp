/*
 * Plays the far end of a sign link: it frames incoming bytes into packets, records them and
 * answers the read-status requests among them. Bytes from a pty, a TCP connection or feed() all
 * reach Impl::take, which runs them through the framer of that link, stores the packets under the
 * mutex, wakes waiters and sends or schedules the answers. Descriptors, framers and timers are
 * used without the lock and so belong to the loop's thread. Settings and records are shared with
 * other threads through the mutex. attach() must come before pty or TCP traffic is read, while
 * feed() also works without a loop.
 */
#include <algorithm>
#include <cerrno>
#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sign_peers.h"
#include "tests/support/loopback_socket.h"

namespace vexil::test_peers {

namespace {

// In a decoded packet SOH opens, STX starts a command, ETX or EOT ends one, and EOT also closes
// the packet.
constexpr char kSoh = 0x01;
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
constexpr char kEot = 0x04;

// Returns -1 for a character that is no hex digit, which findEnd uses to keep such an underscore
// as a plain byte.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Splits a byte stream into packets in whatever notation each one starts in.
// Fed in bursts; keeps what belongs to no complete packet yet.
class PacketFramer {
public:
    // Appends `bytes` and returns every packet they complete.
    std::vector<ReceivedPacket> feed(std::string_view bytes) {
        // One burst may hold several packets or only part of one, so step() runs until it can
        // neither find a start nor an end.
        buf_.append(bytes);
        std::vector<ReceivedPacket> out;
        while (step(out)) {}
        return out;
    }

    // Leaves out NUL bytes skipped ahead of a start, since those are only counted in zeros_.
    std::string pending() const { return between_ + buf_; }
    void reset() {
        buf_.clear();
        between_.clear();
        zeros_ = 0;
        inPacket_ = false;
        scan_ = 0;
        decoded_.clear();
    }

private:
    // One step: finds a start, or an end; false when more bytes are needed.
    bool step(std::vector<ReceivedPacket>& out) {
        if (!inPacket_) return findStart();
        return findEnd(out);
    }

    // Moves everything ahead of a start out of buf_, into between_ or the NUL count. On success
    // buf_ begins exactly at the start mark, so the encoded text can later be cut from position 0.
    bool findStart() {
        std::size_t i = 0;
        while (i < buf_.size()) {
            const char c = buf_[i];
            if (c == kSoh) {
                begin(i, signproto::Notation::Raw);
                return true;
            }
            if (c == '_' || c == ']') {
                // "_01" takes three bytes and "]!" two. With fewer at hand the mark may still
                // become a start, so it stays in buf_ for the next feed(). After "_0", for
                // example, the scan stops at the underscore and tries again from there.
                const std::size_t need = c == '_' ? 3 : 2;
                if (buf_.size() - i < need) break;  // wait for the rest
                if (c == '_' && buf_[i + 1] == '0' && buf_[i + 2] == '1') {
                    begin(i, signproto::Notation::Underscore);
                    return true;
                }
                if (c == ']' && buf_[i + 1] == '!') {
                    begin(i, signproto::Notation::Bracket);
                    return true;
                }
            }
            if (c == '\0') {
                ++zeros_;
            } else {
                between_ += c;
                // Only an unbroken run of NULs right before the start counts: with NUL, "A", NUL,
                // NUL, SOH the result is 2, and "A" goes to between_.
                zeros_ = 0;
            }
            ++i;
        }
        buf_.erase(0, i);
        return false;
    }

    // scan_ restarts at 0 because findEnd decodes the start mark too, which makes SOH the first
    // byte of decoded_.
    void begin(std::size_t at, signproto::Notation n) {
        buf_.erase(0, at);
        inPacket_ = true;
        notation_ = n;
        scan_ = 0;
        decoded_.clear();
    }

    // Decodes from scan_ onwards and stops at the first decoded EOT. scan_ and decoded_ survive
    // between calls, so a packet that arrives in pieces is not decoded again from its start.
    bool findEnd(std::vector<ReceivedPacket>& out) {
        while (scan_ < buf_.size()) {
            const char c = buf_[scan_];
            char byte = c;
            std::size_t len = 1;
            if (notation_ != signproto::Notation::Raw && c == '_') {
                // An escape cut off by the end of the burst leaves scan_ on its first byte, so it
                // is read whole once the rest arrives.
                if (buf_.size() - scan_ < 3) return false;
                const int hi = hexValue(buf_[scan_ + 1]);
                const int lo = hexValue(buf_[scan_ + 2]);
                if (hi >= 0 && lo >= 0) {
                    // "_04" gives 0 * 16 + 4 = 4, which is EOT and ends the packet. This form is
                    // accepted in bracket notation as well.
                    byte = static_cast<char>(hi * 16 + lo);
                    len = 3;
                }
            } else if (notation_ == signproto::Notation::Bracket && c == ']') {
                if (buf_.size() - scan_ < 2) return false;
                // The character after the bracket carries the byte plus 0x20: "]$" is 0x24 - 0x20
                // = 4, EOT. The unsigned cast keeps characters above 0x7F from going negative
                // first.
                byte = static_cast<char>(static_cast<unsigned char>(buf_[scan_ + 1]) - 0x20);
                len = 2;
            }
            decoded_ += byte;
            scan_ += len;
            if (byte == kEot) {
                ReceivedPacket p;
                p.notation = notation_;
                p.encoded = buf_.substr(0, scan_);
                p.decoded = decoded_;
                p.zerosBefore = zeros_;
                p.between = between_;
                out.push_back(std::move(p));
                // Bytes behind the packet stay in buf_ and may start the next one. The framing
                // state must be cleared here, or the next packet would inherit this one's NUL
                // count and junk.
                buf_.erase(0, scan_);
                between_.clear();
                zeros_ = 0;
                inPacket_ = false;
                scan_ = 0;
                decoded_.clear();
                return true;
            }
        }
        return false;
    }

    std::string buf_;
    std::string between_;
    std::size_t zeros_ = 0;
    bool inPacket_ = false;
    signproto::Notation notation_ = signproto::Notation::Raw;
    std::size_t scan_ = 0;
    std::string decoded_;
};

// Answers in the notation of the request. The status byte goes in unescaped in all three forms,
// and `zeros` affects only the raw one.
std::string statusAnswer(signproto::Notation n, std::uint8_t status, std::size_t zeros) {
    const char s = static_cast<char>(status);
    switch (n) {
    case signproto::Notation::Underscore: return std::string("_01000_02E*") + s + "_04";
    case signproto::Notation::Bracket: return std::string("]!000]\"E*") + s + "]$";
    case signproto::Notation::Raw: break;
    }
    return std::string(zeros, '\0') + kSoh + "000" + kStx + "E*" + s + kEot;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE that
// would end the test program. Failures other than EINTR drop the rest quietly.
void sendAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

}  // namespace

// For SOH "Z00" STX "F*" EOT the STX is at 4 and the end at 7, so the command is the two bytes
// from 5. An STX also ends a command, and the search resumes at `end` itself so that this STX
// opens the next one. A command with no end mark runs to the end of the data.
std::vector<std::string> ReceivedPacket::commands() const {
    std::vector<std::string> out;
    std::size_t at = decoded.find(kStx);
    while (at != std::string::npos) {
        const std::size_t end = decoded.find_first_of(std::string{kEtx, kEot, kStx}, at + 1);
        out.push_back(decoded.substr(at + 1, (end == std::string::npos ? decoded.size() : end) - at - 1));
        at = end == std::string::npos ? end : decoded.find(kStx, end);
    }
    return out;
}

std::string ReceivedPacket::addressText() const {
    if (decoded.size() < 4 || decoded[0] != kSoh) return {};
    return decoded.substr(1, 3);
}

// A packet that carries further commands beside "E4" does not count.
bool ReceivedPacket::isClearErrors() const {
    const auto c = commands();
    return c.size() == 1 && c[0] == "E4";
}

bool ReceivedPacket::isReadStatus() const {
    const auto c = commands();
    return c.size() == 1 && c[0] == "F*";
}

// Tests a prefix, because the time follows "E'" in the same command; only the first command is
// looked at.
bool ReceivedPacket::isClock() const {
    const auto c = commands();
    return !c.empty() && c[0].rfind("E'", 0) == 0;
}

struct FakeSign::Impl {
    struct Conn {
        int fd = -1;
        int id = 0;
        // 0 means not watched, which closeConn relies on.
        EventLoop::Id watch = 0;
        PacketFramer framer;
    };

    Transport transport;
    EventLoop* loop = nullptr;
    EventLoop::Id ptyWatch = 0;
    EventLoop::Id listenWatch = 0;
    int listenFd = -1;
    // Held by pointer because each connection's callback keeps the address of its Conn, which must
    // not move when the vector grows. A connection closed by the engine stays here with fd -1
    // until detach().
    std::vector<std::unique_ptr<Conn>> conns;
    std::vector<EventLoop::Id> timers;
    PacketFramer ptyFramer;
    PacketFramer fedFramer;
    int fedConnection = 0;
    // Starts at 1 because 0 marks packets from the pty.
    int nextConnection = 1;

    // Guards the settings and records declared below it; the members above are not covered.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::uint8_t status = 0x40;
    std::map<std::string, std::uint8_t> statusFor;
    TickMs replyDelay = 0;
    bool silent = false;
    std::size_t leadingZeros = 3;
    std::vector<ReceivedPacket> packets;
    std::string bytes;
    std::size_t accepted = 0;

    // Records what `framer` made of `data` and answers the status requests.
    void take(PacketFramer& framer, std::string_view data, int connection, const ReplyWriter& reply) {
        std::vector<ReceivedPacket> done = framer.feed(data);
        // Without a loop there is no clock, and packets get tick 0.
        const TickMs now = loop ? loop->clock().ticks() : 0;
        std::vector<std::pair<std::string, TickMs>> answers;
        {
            std::lock_guard lock(mutex);
            bytes.append(data);
            for (ReceivedPacket& p : done) {
                p.tick = now;
                p.connection = connection;
                if (p.isReadStatus() && !silent) {
                    // Drops the type code: "Z01" looks up "01" in statusFor. An address without an
                    // entry, or a header too short to hold one, gets the general status unless ""
                    // has an entry.
                    const std::string addr = p.addressText().size() == 3 ? p.addressText().substr(1) : "";
                    const auto it = statusFor.find(addr);
                    answers.emplace_back(
                        statusAnswer(p.notation, it != statusFor.end() ? it->second : status, leadingZeros),
                        replyDelay);
                }
                packets.push_back(std::move(p));
            }
        }
        if (!done.empty()) changed.notify_all();
        // Answers go out only after the lock is released, because a reply may wait on a slow line
        // and would otherwise block every accessor and setter meanwhile.
        for (auto& [answer, delay] : answers) later(reply, std::move(answer), delay);
    }

    // With no delay, or no loop to time it, the reply runs before this returns.
    void later(const ReplyWriter& reply, std::string answer, TickMs delay) {
        if (delay == 0 || !loop) {
            reply(answer);
            return;
        }
        // The id is known only once startTimer returns, after the callback has been built. The
        // shared cell lets the callback read it when it fires, to stop its own timer and take it
        // off the list.
        auto id = std::make_shared<EventLoop::Id>(0);
        *id = loop->startTimer(delay, [this, reply, answer, id] {
            loop->stopTimer(*id);
            timers.erase(std::remove(timers.begin(), timers.end(), *id), timers.end());
            reply(answer);
        });
        timers.push_back(*id);
    }

    // Can be called twice on one connection, as the engine's close may be followed by detach():
    // the cleared watch and fd make the second call do nothing. The watch goes before the
    // descriptor is closed.
    void closeConn(Conn& c) {
        if (c.watch) loop->unwatchFd(c.watch);
        c.watch = 0;
        if (c.fd >= 0) ::close(c.fd);
        c.fd = -1;
    }
};

FakeSign::FakeSign(Transport transport) : impl_(std::make_unique<Impl>()) {
    impl_->transport = transport;
    if (transport == Transport::Pty) pty_ = std::make_unique<Pty>();
    if (transport == Transport::Tcp) {
        // The socket listens from construction on, so a client may connect before attach(); it is
        // accepted once the loop watches the socket.
        const int fd = test_support::listenLoopback(port_, 16, SOCK_NONBLOCK);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "listen on 127.0.0.1");
        impl_->listenFd = fd;
    }
}

// detach() must run while the pty and the loop still exist, since it unwatches their descriptors.
// The listening socket is closed here because detach() leaves it open.
FakeSign::~FakeSign() {
    detach();
    if (impl_->listenFd >= 0) ::close(impl_->listenFd);
}

void FakeSign::attach(EventLoop& loop) {
    Impl& m = *impl_;
    m.loop = &loop;
    if (pty_) {
        m.ptyWatch = loop.watchFd(pty_->master(), POLLIN, [this](short) {
            char buf[4096];
            // Reads until nothing is left, which needs a non-blocking master: on a blocking one
            // the last read would hang the loop.
            while (true) {
                const ssize_t n = ::read(pty_->master(), buf, sizeof buf);
                if (n <= 0) break;
                impl_->take(impl_->ptyFramer, std::string_view(buf, static_cast<std::size_t>(n)), 0,
                            [this](std::string_view b) { pty_->send(b); });
            }
        });
    }
    if (m.listenFd >= 0) {
        m.listenWatch = loop.watchFd(m.listenFd, POLLIN, [this](short) {
            Impl& im = *impl_;
            while (true) {
                // The accepted socket is made non-blocking so that the recv loop below ends with
                // EAGAIN once it is drained.
                const int fd = ::accept4(im.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) break;
                auto conn = std::make_unique<Impl::Conn>();
                conn->fd = fd;
                conn->id = im.nextConnection++;
                Impl::Conn* c = conn.get();
                {
                    std::lock_guard lock(im.mutex);
                    ++im.accepted;
                }
                im.changed.notify_all();
                c->watch = im.loop->watchFd(fd, POLLIN, [this, c](short) {
                    char buf[4096];
                    while (true) {
                        const ssize_t n = ::recv(c->fd, buf, sizeof buf, 0);
                        if (n > 0) {
                            const int cfd = c->fd;
                            impl_->take(c->framer, std::string_view(buf, static_cast<std::size_t>(n)), c->id,
                                        [cfd](std::string_view b) { sendAll(cfd, b); });
                            continue;
                        }
                        // Neither error means the link is gone, so the connection stays watched. A
                        // return of 0 (end of stream) and other errors fall through to the close.
                        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
                        impl_->closeConn(*c);  // the engine closed its end
                        break;
                    }
                });
                im.conns.push_back(std::move(conn));
            }
        });
    }
}

// Does nothing when not attached, so the destructor may call it again. Timers are stopped first so
// that no late answer fires into a closed link, and the loop pointer is cleared last because
// closeConn still needs it.
void FakeSign::detach() {
    Impl& m = *impl_;
    if (!m.loop) return;
    for (EventLoop::Id t : m.timers) m.loop->stopTimer(t);
    m.timers.clear();
    if (m.ptyWatch) m.loop->unwatchFd(m.ptyWatch);
    if (m.listenWatch) m.loop->unwatchFd(m.listenWatch);
    m.ptyWatch = m.listenWatch = 0;
    for (auto& c : m.conns) m.closeConn(*c);
    m.conns.clear();
    m.loop = nullptr;
}

void FakeSign::setStatus(std::uint8_t status) {
    std::lock_guard lock(impl_->mutex);
    impl_->status = status;
}

void FakeSign::setReplyDelay(TickMs ms) {
    std::lock_guard lock(impl_->mutex);
    impl_->replyDelay = ms;
}

void FakeSign::setSilent(bool silent) {
    std::lock_guard lock(impl_->mutex);
    impl_->silent = silent;
}

void FakeSign::setLeadingZeros(std::size_t zeros) {
    std::lock_guard lock(impl_->mutex);
    impl_->leadingZeros = zeros;
}

void FakeSign::setStatusFor(const std::string& address, std::uint8_t status) {
    std::lock_guard lock(impl_->mutex);
    impl_->statusFor[address] = status;
}

const std::string& FakeSign::slavePath() const {
    // Gives the returned reference something to refer to when the sign has no pty.
    static const std::string none;
    return pty_ ? pty_->slavePath() : none;
}

// The time passed in is unused; take() stamps packets from the attached loop's clock.
void FakeSign::feed(std::string_view bytes, const ReplyWriter& reply, TickMs /*now*/) {
    impl_->take(impl_->fedFramer, bytes, impl_->fedConnection, reply);
}

void FakeSign::newConnection(int id) {
    // Drops a packet left unfinished by the previous link, so its bytes cannot run into the new
    // one's.
    impl_->fedFramer.reset();
    impl_->fedConnection = id;
}

std::vector<ReceivedPacket> FakeSign::packets() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->packets;
}

std::string FakeSign::bytes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->bytes;
}

std::string FakeSign::pending() const {
    // The framers belong to the loop's thread; callers ask between waits.
    if (pty_) return impl_->ptyFramer.pending();
    return impl_->fedFramer.pending();
}

// Counts connections accepted so far, closed ones included; clear() does not reset it.
std::size_t FakeSign::connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->accepted;
}

// Framers keep their partial packets, so a packet begun before the call is still recorded when it
// completes.
void FakeSign::clear() {
    std::lock_guard lock(impl_->mutex);
    impl_->packets.clear();
    impl_->bytes.clear();
}

// The count is read under the same lock as the wait. It is below `count` after a timeout and may
// be above it when one burst brought several packets.
std::size_t FakeSign::waitPackets(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    impl_->changed.wait_for(lock, timeout, [&] { return impl_->packets.size() >= count; });
    return impl_->packets.size();
}

}  // namespace vexil::test_peers
