// A FIFO under a name where a program expects a file of its own, and a guard
// that keeps a test from hanging on it: should a reader still be waiting
// for a writer after the guard's delay, the guard opens the writing end
// (the reader then sees an empty file) and says so.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexil::test_support {

class FifoGuard {
public:
    explicit FifoGuard(std::filesystem::path fifo, std::chrono::milliseconds delay = std::chrono::seconds(2))
        : fifo_(std::move(fifo)) {
        made_ = ::mkfifo(fifo_.c_str(), 0600) == 0;
        thread_ = std::thread([this, delay] {
            const auto start = std::chrono::steady_clock::now();
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (std::chrono::steady_clock::now() - start < delay) continue;
                // Succeeds only while a reader is blocked in its open.
                const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    released_ = true;
                    ::close(fd);
                }
            }
        });
    }
    ~FifoGuard() {
        stop_ = true;
        thread_.join();
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    /// The FIFO could be made.
    bool made() const { return made_; }
    /// A reader was blocked on the FIFO past the delay.
    bool released() const { return released_; }

private:
    std::filesystem::path fifo_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

}  // namespace vexil::test_support
