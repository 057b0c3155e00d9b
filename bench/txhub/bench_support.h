// Helpers of the Communications Manager's benchmarks: a sandbox of folders
// and settings for a txhub process, and a line reader that counts bytes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/folders.h"
#include "platform/message_port.h"
#include "tests/peers/sign_peers.h"
#include "tests/support/loopback_socket.h"
#include "tests/txhub/txhub_fixtures.h"

namespace vexil::txhub::bench {

using Clock = std::chrono::steady_clock;

/// A 1 MiB job file of printable bytes (no zero byte to cut it).
inline std::string megabyte() {
    std::string data(std::size_t{1} << 20, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('!' + i % 90);
    return data;
}

/// Starts `argv` (a program's path and its arguments) with its standard
/// streams on /dev/null; its process id.
inline pid_t startProgram(const std::vector<std::string>& argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd : {0, 1, 2}) ::dup2(null, fd);
        std::vector<char*> raw;
        for (const auto& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    return pid;
}

/// Folders of its own for a txhub process: home, settings, message ports,
/// device map (the environment is set for the life of the object).
class Sandbox {
public:
    Sandbox() {
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        ::unsetenv("TXHUB_HOME");
    }
    void site(const std::string& text) const { test::writeFile(home / "locbook.ini", text); }
    void jobFile(int job, const std::string& name, const std::string& bytes) const {
        test::writeFile(home / std::to_string(job) / name, bytes);
    }
    /// Starts txhub with `--home HOME` and `args`; its output goes nowhere.
    pid_t startTxhub(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{program().string(), "--home", home.path().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return startProgram(argv);
    }
    bool waitForMainPort(std::chrono::milliseconds limit) const {
        const auto end = Clock::now() + limit;
        while (!findClass("BDXCommMgr")) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    /// Waits until the job's folder is gone (the job went through).
    bool waitGone(int job, std::chrono::milliseconds limit) const {
        const auto end = Clock::now() + limit;
        while (std::filesystem::exists(home / std::to_string(job))) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    static std::filesystem::path program() {
        if (const char* bin = std::getenv("VEXIL_BIN_DIR")) return std::filesystem::path(bin) / "txhub";
        return folders::programFolder() / "txhub";
    }

    test::TempDir runtime;
    test::TempDir config;
    test::TempDir home;
    test_peers::PortMap ports;
};

/// Counts bytes as they arrive and notes when each burst came.
class Arrivals {
public:
    void add(std::size_t n) {
        const auto at = Clock::now();
        std::lock_guard lock(mutex_);
        total_ += n;
        list_.emplace_back(total_, at);
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return total_;
    }
    /// When the count first reached `total` (at least), waiting at most `limit`.
    std::optional<Clock::time_point> waitTotal(std::size_t total, std::chrono::milliseconds limit) const {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            {
                std::lock_guard lock(mutex_);
                for (const auto& [sum, at] : list_)
                    if (sum >= total) return at;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return std::nullopt;
    }
    /// When the count first went past `before`.
    std::optional<Clock::time_point> waitBeyond(std::size_t before, std::chrono::milliseconds limit) const {
        return waitTotal(before + 1, limit);
    }

private:
    mutable std::mutex mutex_;
    std::size_t total_ = 0;
    std::vector<std::pair<std::size_t, Clock::time_point>> list_;
};

/// Reads the master side of a pty on a thread of its own and counts the bytes,
/// noting when each burst arrived.
class LineCounter : public Arrivals {
public:
    explicit LineCounter(test_peers::Pty& pty) : pty_(pty), thread_([this](std::stop_token s) { serve(s); }) {}
    ~LineCounter() {
        thread_.request_stop();
        thread_.join();
    }

private:
    void serve(std::stop_token stop) {
        std::vector<char> buffer(65536);
        while (!stop.stop_requested()) {
            pollfd p{pty_.master(), POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::read(pty_.master(), buffer.data(), buffer.size());
            if (n > 0) add(static_cast<std::size_t>(n));
        }
    }
    test_peers::Pty& pty_;
    std::jthread thread_;
};

}  // namespace vexil::txhub::bench

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace vexil::txhub::bench {

/// A TCP listener on 127.0.0.1 (port picked by the system) that reads every
/// connection on a thread of its own and counts the bytes.
class TcpCounter : public Arrivals {
public:
    TcpCounter() {
        listen_ = test_support::listenLoopback(port_, 8);
        thread_ = std::jthread([this](std::stop_token s) { serve(s); });
    }
    ~TcpCounter() {
        thread_.request_stop();
        thread_.join();
        ::close(listen_);
    }
    std::uint16_t port() const { return port_; }

private:
    void serve(std::stop_token stop) {
        std::vector<int> conns;
        std::vector<char> buffer(65536);
        while (!stop.stop_requested()) {
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            for (int c : conns) fds.push_back({c, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int c = ::accept(listen_, nullptr, nullptr);
                if (c >= 0) conns.push_back(c);
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
                if (n <= 0) {
                    ::close(fds[i].fd);
                    std::erase(conns, fds[i].fd);
                    continue;
                }
                add(static_cast<std::size_t>(n));
            }
        }
        for (int c : conns) ::close(c);
    }
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::jthread thread_;
};

}  // namespace vexil::txhub::bench
