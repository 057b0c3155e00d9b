// A TCP peer on 127.0.0.1 (or ::1) for the tests, on a port the system picks. It runs
// on its own thread and keeps what each connection sent until that
// connection ended. It can misbehave on request: answer with given bytes,
// stay silent, or close every connection at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>

namespace vexil::test_support {

class LoopbackPeer {
public:
    enum class Mode {
        Collect,      ///< reads each connection to its end, answers nothing
        Reply,        ///< sends `reply` as soon as a connection is accepted, then reads
        CloseAtOnce,  ///< closes each connection right after accepting it
    };

    /// Listens on 127.0.0.1, or on ::1 for `family` AF_INET6.
    explicit LoopbackPeer(Mode mode, std::string reply = {}, int backlog = 16, int family = AF_INET);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t port() const { return port_; }
    /// Connections accepted so far.
    std::size_t accepted() const;
    /// Waits (real time, at most `timeout`) until `count` connections were
    /// accepted; returns the count then.
    std::size_t waitAccepted(std::size_t count, std::chrono::milliseconds timeout) const;
    /// Waits (real time, at most `timeout`) until `count` connections have
    /// ended; returns the bytes of every ended connection so far, in the
    /// order they ended.
    std::vector<std::string> waitEnded(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void serve(std::stop_token stop);

    Mode mode_;
    std::string reply_;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::size_t accepted_ = 0;
    std::vector<std::string> ended_;
    std::jthread thread_;
};

/// A port on 127.0.0.1 that nothing listens on (bound, then released).
std::uint16_t unusedPort();

}  // namespace vexil::test_support
