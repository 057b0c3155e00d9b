// A TCP sink on 127.0.0.1 (a port the system picks) for the benchmarks: it
// accepts every connection on a thread of its own, reads and drops what each
// sends, and closes a connection once its peer has closed it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/loopback_socket.h"

namespace vexil::bench {

class DiscardSink {
public:
    DiscardSink() {
        fd_ = test_support::listenLoopback(port_, 64);
        if (fd_ < 0) throw std::runtime_error("sink");
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }
    ~DiscardSink() {
        thread_.request_stop();
        thread_.join();
        ::close(fd_);
    }
    DiscardSink(const DiscardSink&) = delete;
    DiscardSink& operator=(const DiscardSink&) = delete;
    std::uint16_t port() const { return port_; }

private:
    void run(std::stop_token stop) {
        std::vector<int> conns;
        std::vector<char> buf(1 << 16);
        while (!stop.stop_requested()) {
            std::vector<pollfd> pfds{{fd_, POLLIN, 0}};
            for (int c : conns) pfds.push_back({c, POLLIN, 0});
            if (::poll(pfds.data(), pfds.size(), 20) <= 0) continue;
            for (std::size_t i = 1; i < pfds.size(); ++i) {
                if (!pfds[i].revents) continue;
                if (::recv(pfds[i].fd, buf.data(), buf.size(), 0) <= 0) {
                    ::close(pfds[i].fd);
                    std::erase(conns, pfds[i].fd);
                }
            }
            if (pfds[0].revents)
                if (const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); c >= 0) conns.push_back(c);
        }
        for (int c : conns) ::close(c);
    }

    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::jthread thread_;
};

}  // namespace vexil::bench
