/*
 * Connects a serial device or a pseudo-terminal to a WireSign on the event loop. Both factories
 * build the object first, fill it step by step and finish with start, so an early return lets the
 * destructor undo whatever was opened so far. From then on readReady moves bytes from the
 * descriptor to the receiver, complete packets go to the sign, and its answers return through
 * answer. With a line rate, in_ and out_ sit between these steps, and the watch on the descriptor
 * is off while in_ carries a slice.
 */
#include "vexilsim/core/wire_serial.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_lock.h"
#include "ports/serial/serial_termios.h"

namespace vexil::sim {

namespace {

namespace serial = vexil::ports::serial;

constexpr std::size_t kReadChunk = 64 * 1024;

std::string errnoText(int err) { return std::strerror(err); }

/// Raw line settings at `baud`: 8 data bits, no parity, 1 stop bit.
int makeRaw(int fd, std::uint32_t baud) {
    serial::tty::LineConfig line;
    line.speed = baud;
    return serial::tty::applyLine(fd, line);
}

}  // namespace

// The packet handler looks at out_ each time a packet arrives, so setLineRate can add or drop
// pacing after construction without building a new receiver.
WireSerialLine::WireSerialLine(vexil::EventLoop& loop, WireSign& sign) : loop_(loop), sign_(sign) {
    receiver_ = std::make_unique<WireReceiver>(
        [this](WirePacket&& packet) {
            const std::string bytes = sign_.handle(packet);
            if (bytes.empty()) return;
            if (out_) out_->push(bytes);
            else answer(bytes);
        },
        [this] { sign_.overflow(); });
}

WireSerialLine::~WireSerialLine() {
    if (watch_) loop_.unwatchFd(watch_);
    if (!link_.empty()) {
        std::error_code ec;
        // Another run may have put its own link at the same path since then; only a link that
        // still names this line's device is removed.
        if (std::filesystem::read_symlink(link_, ec) == device_ && !ec) std::filesystem::remove(link_, ec);
    }
    // For a held device fd_ is just a copy of the hold's descriptor, so it is given back through
    // the hold. The direct close is for the master of a pseudo-terminal, which has no hold.
    if (hold_) hold_->release();
    else if (fd_ >= 0) ::close(fd_);
    if (ptyPeer_ >= 0) ::close(ptyPeer_);
}

std::unique_ptr<WireSerialLine> WireSerialLine::openDevice(vexil::EventLoop& loop, WireSign& sign,
                                                           const std::string& device, std::uint32_t baud,
                                                           std::string* error) {
    std::unique_ptr<WireSerialLine> line(new WireSerialLine(loop, sign));
    line->hold_ = std::make_unique<serial::DeviceHold>();
    const int rc = line->hold_->open(device);
    if (rc != 0) {
        if (error) {
            if (rc == serial::kNotPresent) *error = "cannot open " + device + ": no such device";
            else if (rc == serial::kPortInUse) {
                *error = "cannot open " + device + ": in use or access denied";
                const std::string cause = serial::openFailureCause(device, line->hold_->failureErrno());
                if (!cause.empty()) *error += "; " + cause;
            } else *error = "cannot open " + device + ": " + (rc > 0 ? errnoText(rc) : "error " + std::to_string(rc));
        }
        return nullptr;
    }
    if (const int err = makeRaw(line->hold_->fd(), baud); err != 0) {
        if (error)
            *error = "cannot use " + device +
                     " as a serial line: " + (err == ENOTTY ? std::string("it is not a terminal") : errnoText(err));
        return nullptr;
    }
    line->device_ = device;
    line->start(line->hold_->fd());
    return line;
}

std::unique_ptr<WireSerialLine> WireSerialLine::openPty(vexil::EventLoop& loop, WireSign& sign,
                                                        const std::filesystem::path& link, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<WireSerialLine>();
    };
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(link, ec);
    // symlink_status looks at the link itself and does not follow it, so a dangling link from an
    // earlier run still counts as a link and gets replaced, while a plain file or a directory
    // stops the call before anything is made.
    if (std::filesystem::exists(status) && !std::filesystem::is_symlink(status))
        return fail("cannot make the link " + link.string() + ": something other than a link is there");

    std::unique_ptr<WireSerialLine> line(new WireSerialLine(loop, sign));
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0) return fail("cannot make a pseudo-terminal: " + errnoText(errno));
    line->fd_ = master;
    char name[256] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0)
        return fail("cannot make a pseudo-terminal: " + errnoText(errno));
    line->device_ = name;
    line->ptyPeer_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (line->ptyPeer_ < 0) return fail("cannot open " + line->device_ + ": " + errnoText(errno));
    // Raw on the device side: nothing the sign answers is echoed back to it.
    if (const int err = makeRaw(line->ptyPeer_, 9600); err != 0)
        return fail("cannot set up " + line->device_ + ": " + errnoText(err));

    // The link appears at once and whole: made beside it, renamed over it.
    const std::filesystem::path temporary = link.string() + ".new" + std::to_string(::getpid());
    // A leftover of this name, from an earlier process with the same number, would make
    // create_symlink fail. An error here does not matter, because create_symlink sets ec afresh.
    std::filesystem::remove(temporary, ec);
    std::filesystem::create_symlink(line->device_, temporary, ec);
    if (!ec) std::filesystem::rename(temporary, link, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return fail("cannot make the link " + link.string() + ": " + ec.message());
    }
    // Set only once the rename has worked, so that after a failure the destructor leaves the link
    // path alone.
    line->link_ = link;
    line->start(master);
    return line;
}

void WireSerialLine::start(int fd) {
    fd_ = fd;
    open_ = true;
    watch(true);
}

void WireSerialLine::setLineRate(std::uint32_t bitsPerSecond) {
    if (bitsPerSecond == 0) {
        in_.reset();
        out_.reset();
        return;
    }
    // The second callback keeps a paced line going: with the watch off, it is what calls readReady
    // for the next slice. Its test of open_ keeps a line that has already ended from being read
    // again.
    in_ = std::make_unique<PacedLine>(
        loop_, bitsPerSecond, [this](std::string_view bytes) { receiver_->feed(bytes); },
        [this] {
            if (open_) readReady();
        });
    out_ = std::make_unique<PacedLine>(loop_, bitsPerSecond, [this](std::string_view bytes) { answer(bytes); });
}

void WireSerialLine::watch(bool on) {
    if (on && !watch_) {
        watch_ = loop_.watchFd(fd_, POLLIN, [this](short revents) {
            if (revents & (POLLERR | POLLNVAL)) end("the line failed");
            else readReady();
        });
    } else if (!on && watch_) {
        loop_.unwatchFd(std::exchange(watch_, 0));
    }
}

void WireSerialLine::answer(std::string_view bytes) {
    // A full line loses the answer; the line is not waited for.
    if (fd_ < 0) return;
    // Nothing is retried: if the device takes 10 of 40 bytes, the other 30 are gone.
    [[maybe_unused]] const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
}

void WireSerialLine::readReady() {
    // A paced line takes the next slice once the one before has come through.
    if (in_ && !in_->idle()) return;
    char buffer[kReadChunk];
    const std::size_t want = in_ ? std::min(in_->sliceBytes(), sizeof buffer) : sizeof buffer;
    const ssize_t n = ::read(fd_, buffer, want);
    // Nothing to read just now. A paced line took its watch off for the last slice, so it is put
    // back here; without that, bytes arriving later would go unnoticed.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        watch(true);
        return;
    }
    if (n <= 0) {
        end(n == 0 ? "the line hung up" : errnoText(errno));
        return;
    }
    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
    if (in_) {
        // The rest waits in the device until the line has carried these.
        watch(false);
        in_->push(bytes);
        return;
    }
    receiver_->feed(bytes);
}

void WireSerialLine::end(const std::string& why) {
    // Only the first call after start has an effect, so the closed handler runs at most once. The
    // descriptor stays open until the destructor.
    if (!open_) return;
    open_ = false;
    watch(false);
    if (onClosed_) onClosed_(device_ + ": " + why);
}

}  // namespace vexil::sim
