#include "vexilstr/links/system_links.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/message_port.h"
#include "vexilstr/links/serial_packet_link.h"
#include "vexilstr/links/tcp_packet_link.h"

namespace vexil::str {

std::unique_ptr<PacketLink> SystemLinks::makeSerialLink(const SerialSettings& settings) {
    return std::make_unique<SerialPacketLink>(settings, loop_);
}

std::unique_ptr<PacketLink> SystemLinks::makeTcpLink(std::string address, std::uint16_t port) {
    return std::make_unique<TcpPacketLink>(std::move(address), port, loop_);
}

namespace {

std::string_view runtimeDirNow() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    return dir ? dir : "";
}

}  // namespace

SimulatorCopy::~SimulatorCopy() {
    if (inotify_ >= 0) ::close(inotify_);
}

bool SimulatorCopy::folderChanged() {
    // The usual answer, nothing queued, in the one call that asks for the
    // queue's size; the events are read (and dropped) only when some wait.
    int queued = 0;
    if (::ioctl(inotify_, FIONREAD, &queued) == 0 && queued == 0) return false;
    alignas(inotify_event) char events[4096];
    bool changed = false;
    while (true) {
        const ssize_t n = ::read(inotify_, events, sizeof events);
        if (n > 0) {
            changed = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Nothing more to read; anything else is taken as a change.
        return changed || !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
}

bool SimulatorCopy::mayRun() {
    std::lock_guard lock(mutex_);
    const std::string_view dir = runtimeDirNow();
    if (absent_ && dir == runtimeDir_ && !folderChanged()) return false;
    absent_ = false;
    const auto path = portPath(kSimulatorClass);
    if (!path) return true;  // the send tells the same
    const auto socketMissing = [&] {
        struct stat st {};
        return ::lstat(path->c_str(), &st) != 0 && errno == ENOENT;
    };
    if (!socketMissing()) return true;
    // None there: watch the folder, then look once more, so that a simulator
    // registering in between is not missed.
    if (inotify_ >= 0) ::close(inotify_);
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) return true;
    constexpr std::uint32_t kEvents =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    if (::inotify_add_watch(inotify_, path->parent_path().c_str(), kEvents) < 0 || !socketMissing()) return true;
    absent_ = true;
    runtimeDir_ = dir;
    return false;
}

void SimulatorCopy::deliver(std::string_view packet) {
    if (mayRun()) sendCopyData(kSimulatorClass, 0, kSimulatorAddCode, packet);
}

}  // namespace vexil::str
