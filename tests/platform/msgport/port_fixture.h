// Shared pieces of the message-port and process tests: a private runtime
// folder per test (XDG_RUNTIME_DIR, put back afterwards), the test peer
// program, raw socket clients and a port served on a thread of its own.
#pragma once

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/message_port.h"
#include "platform/poll_loop.h"
#include "tests/platform/msgport/peer_protocol.h"
#include "tests/support/files.h"
#include "tests/support/scoped_env.h"

extern char** environ;

namespace msgport_test {

/// The peer lies in VEXIL_BIN_DIR, which is also where this test program lies.
inline std::filesystem::path peerProgram() {
    const char* dir = std::getenv("VEXIL_BIN_DIR");
    if (dir && *dir) return std::filesystem::path(dir) / "msgport_peer";
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "msgport_peer";
}

/// Little-endian request frame as the wire format has it.
inline std::string frame(std::string_view magic, std::uint32_t kind, std::uint64_t wParam, std::uint64_t dwData,
                         std::uint32_t length, std::string_view data) {
    std::string f(magic);
    auto put = [&f](std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) f.push_back(static_cast<char>(v >> (8 * i)));
    };
    put(kind, 4);
    put(wParam, 8);
    put(dwData, 8);
    put(length, 4);
    f.append(data);
    return f;
}

/// The address of a class's socket; nullopt when the class has no path.
inline std::optional<sockaddr_un> classAddress(std::string_view className) {
    const auto path = vexil::portPath(className);
    if (!path) return std::nullopt;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path->c_str(), sizeof addr.sun_path - 1);
    return addr;
}

/// A connected raw client of a class's socket; -1 when it does not connect.
inline int connectRaw(std::string_view className) {
    const auto addr = classAddress(className);
    if (!addr) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// Binds the class's socket path without listening and closes it: what a
/// killed receiver leaves behind.
inline void makeStaleSocket(std::string_view className) {
    const auto addr = classAddress(className);
    ASSERT_TRUE(addr);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr), 0) << std::strerror(errno);
    ::close(fd);
}

/// Parses a 16-byte reply; nullopt when `bytes` is not one.
inline std::optional<std::int64_t> parseReply(const std::string& bytes) {
    if (bytes.size() != 16 || bytes.compare(0, 4, "VXWR") != 0) return std::nullopt;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[4 + i])) << (8 * i);
    return static_cast<std::int64_t>(v);
}

/// The state letter of /proc/<pid>/stat ('Z' zombie), its parent, or 0 when gone.
struct ProcState {
    char state = 0;
    pid_t parent = 0;
};
inline ProcState procState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);  // one line: pid (comm) state ppid ...
    const auto close = text.rfind(')');
    if (close == std::string::npos || close + 4 > text.size()) return {};
    ProcState s;
    s.state = text[close + 2];
    s.parent = static_cast<pid_t>(std::atol(text.c_str() + close + 4));
    return s;
}

/// Each test gets its own runtime folder, so tests may run side by side and
/// leave no sockets behind; the peers it spawns are killed at the end.
class PortTest : public testing::Test {
protected:
    void SetUp() override { env_.set("XDG_RUNTIME_DIR", runtime_.string()); }
    void TearDown() override {
        for (pid_t pid : peers_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    /// Starts the peer as a child of the test (for tests that kill it).
    pid_t spawnPeer(const std::vector<std::string>& args) {
        std::vector<std::string> store{peerProgram().string()};
        store.insert(store.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : store) argv.push_back(s.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int rc = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
        EXPECT_EQ(rc, 0) << std::strerror(rc);
        if (rc == 0) peers_.push_back(pid);
        return rc == 0 ? pid : -1;
    }

    /// Kills a spawned peer and waits for it; its socket stays behind.
    void killPeer(pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        std::erase(peers_, pid);
    }

    // Under /tmp, so that socket paths stay well inside their length limit.
    // Declared in this order so that the folder goes last: after the peers
    // (TearDown) and after XDG_RUNTIME_DIR is back.
    vexil::test_support::TempDir runtimeDir_{"msgport-test", "/tmp"};
    std::filesystem::path runtime_ = runtimeDir_.path();
    vexil::test_support::ScopedEnv env_;
    std::vector<pid_t> peers_;
};

/// A port served by a PollLoop on a thread of its own, for tests whose
/// sender blocks the test's thread.
class ServedPort {
public:
    using LoopHandler = std::function<std::int64_t(vexil::EventLoop&, const vexil::PortMessage&)>;

    ServedPort(std::string_view className, vexil::MessagePort::Handler handler) {
        port_ = vexil::MessagePort::registerClass(className, loop_, std::move(handler), &error_);
        if (port_) thread_ = std::thread([this] { loop_.run(); });
    }
    /// For handlers that run waits of the port's loop.
    ServedPort(std::string_view className, LoopHandler handler)
        : ServedPort(className, vexil::MessagePort::Handler([this, h = std::move(handler)](
                                                                const vexil::PortMessage& m) { return h(loop_, m); })) {
    }
    ~ServedPort() {
        if (thread_.joinable()) {
            loop_.post([this] { loop_.quit(); });
            thread_.join();
        }
    }
    explicit operator bool() const { return port_ != nullptr; }
    const std::string& error() const { return error_; }

private:
    vexil::PollLoop loop_;
    std::string error_;
    std::unique_ptr<vexil::MessagePort> port_;
    std::thread thread_;
};

}  // namespace msgport_test
