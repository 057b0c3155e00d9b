// The other process of the message-port tests:
//   msgport_peer serve <class> [--delay MS] [--life MS]
// waits MS milliseconds (default 0), registers <class> on a PollLoop and
// answers as peer_protocol.h says. It exits 0 when asked to quit, 3 after
// --life milliseconds (default 60000) so a failed test leaves nothing
// behind, and 2 when the class cannot be registered.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <dirent.h>
#include <unistd.h>

#include "platform/message_port.h"
#include "platform/poll_loop.h"
#include "tests/platform/msgport/peer_protocol.h"

namespace {

struct StartState {
    std::uint64_t blocked = 0;
    std::uint64_t ignored = 0;
    std::int64_t inheritedFds = 0;
};

std::uint64_t statusMask(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtoull(line.c_str() + prefix.size(), nullptr, 16);
    return ~0ull;
}

std::int64_t countInheritedFds() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return -1;
    std::int64_t count = 0;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const int fd = std::atoi(e->d_name);
        if (fd > 2 && fd != ::dirfd(dir)) ++count;
    }
    ::closedir(dir);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    // Read before anything of ours opens a descriptor or touches a signal.
    StartState start;
    start.inheritedFds = countInheritedFds();
    start.blocked = statusMask("SigBlk");
    start.ignored = statusMask("SigIgn");

    if (argc < 3 || std::strcmp(argv[1], "serve") != 0) {
        std::fprintf(stderr, "usage: msgport_peer serve <class> [--delay MS] [--life MS]\n");
        return 64;
    }
    const std::string className = argv[2];
    vexil::TickMs delayMs = 0;
    vexil::TickMs lifeMs = 60'000;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--delay") == 0) delayMs = std::strtoull(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--life") == 0) lifeMs = std::strtoull(argv[i + 1], nullptr, 10);
    }

    vexil::PollLoop loop;
    if (delayMs) loop.delay(delayMs);
    std::string error;
    auto port = vexil::MessagePort::registerClass(
        className, loop,
        [&](const vexil::PortMessage& m) -> std::int64_t {
            if (m.kind == vexil::MessageKind::Show) return msgport_peer::kShowReply;
            switch (m.dwData) {
            case msgport_peer::kAskPid: return ::getpid();
            case msgport_peer::kAskBlockedSignals: return static_cast<std::int64_t>(start.blocked);
            case msgport_peer::kAskIgnoredSignals: return static_cast<std::int64_t>(start.ignored);
            case msgport_peer::kAskInheritedFds: return start.inheritedFds;
            case msgport_peer::kAskQuit: loop.quit(0); return 1;
            default: return msgport_peer::digest(m.wParam, m.dwData, m.data);
            }
        },
        &error);
    if (!port) {
        std::fprintf(stderr, "msgport_peer: %s\n", error.c_str());
        return 2;
    }
    loop.startTimer(lifeMs, [&] { loop.quit(3); });
    const int code = loop.run();
    // The reply to a quit request goes out when the handler returns, before run() does.
    return code;
}
