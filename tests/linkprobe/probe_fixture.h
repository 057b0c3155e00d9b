// What the tester's tests share: a host that records what the tester shows,
// the tester on virtual time, a collector that plays the far end of a
// pseudo-terminal line on its own thread, and the expected bytes of the
// test message written out by hand.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "linkprobe/core/tester.h"
#include "platform/clock.h"
#include "platform/virtual_loop.h"
#include "tests/support/pty_pair.h"

namespace vexil::probe::test {

/// Records the caption, the status lines (with the virtual time they came
/// at), the messages and the reports.
class RecordingHost : public TesterHost {
public:
    explicit RecordingHost(const Clock& clock) : clock_(clock) {}

    Setup current;
    std::string caption = "Start";
    std::vector<std::pair<TickMs, std::string>> statuses;
    std::vector<Message> messages;
    std::vector<PassReport> reports;

    Setup setup() override { return current; }
    void setCaption(std::string_view c) override { caption = std::string(c); }
    void setStatus(std::string_view s) override { statuses.emplace_back(clock_.ticks(), std::string(s)); }
    void showMessage(const Message& m) override { messages.push_back(m); }
    void passSent(const PassReport& r) override { reports.push_back(r); }

private:
    const Clock& clock_;
};

/// The far end of a pty line: reads everything the port sends, on its own
/// thread, until destroyed.
class LineCollector {
public:
    explicit LineCollector(const test_support::PtyPair& pty) : fd_(pty.master()) {
        thread_ = std::thread([this] {
            char buf[4096];
            while (!done_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) continue;
                const ssize_t n = ::read(fd_, buf, sizeof buf);
                if (n > 0) {
                    std::lock_guard lock(mutex_);
                    bytes_.append(buf, static_cast<std::size_t>(n));
                }
            }
        });
    }
    ~LineCollector() {
        done_ = true;
        thread_.join();
    }
    LineCollector(const LineCollector&) = delete;
    LineCollector& operator=(const LineCollector&) = delete;

    /// What came so far, after `graceMs` real milliseconds for the last bytes.
    std::string bytes(int graceMs = 100) {
        ::usleep(static_cast<useconds_t>(graceMs) * 1000);
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    int fd_;
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::string bytes_;
    std::thread thread_;
};

inline std::string hex2(int address) {
    char hh[3];
    std::snprintf(hh, sizeof hh, "%02X", address);
    return hh;
}

/// The test message to every sign, written out byte by byte.
inline std::string broadcastBytes(const std::string& number) {
    return std::string("\x01Z0004\x02") + "E$AAU0100FF00\x04" + "\x01Z0002\x02" +
           "AA\x1b b\x1c"
           "1\x1a"
           "3\x09" +
           " Message:" + number + "\x04";
}

/// The test message to one sign.
inline std::string addressBytes(int address, const std::string& number) {
    const std::string hh = hex2(address);
    return "\x01Z" + hh + "04\x02" + "E$AAU0100FF00\x04" + "\x01Z" + hh + "02\x02" +
           "AA\x1b b\x1c"
           "1\x1a"
           "3\x09" +
           "Sign Addr:" + hh + " Msg:" + number + "\x04";
}

/// A pass to every address 1-255.
inline std::string allAddressBytes(const std::string& number) {
    std::string out;
    for (int a = 1; a <= 255; ++a) out += addressBytes(a, number);
    return out;
}

/// Compares without printing thousands of bytes on a failure.
inline ::testing::AssertionResult sameBytes(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return ::testing::AssertionFailure() << "got " << got.size() << " bytes, want " << want.size()
                                         << "; first difference at byte " << i;
}

/// The tester on a virtual loop whose waits give real peers a short grace.
struct TesterOnVirtualTime {
    VirtualClock clock;
    VirtualLoop loop{clock, 20};
    RecordingHost host{clock};
    Tester tester{loop, host};

    /// Runs the loop for `ms` virtual milliseconds.
    void runFor(TickMs ms) {
        const TickMs until = clock.ticks() + ms;
        while (clock.ticks() < until) loop.waitUntil(until);
    }
    /// Runs the loop until `done` holds, at most `ms` virtual milliseconds.
    template <typename F>
    bool runUntil(F done, TickMs ms) {
        const TickMs until = clock.ticks() + ms;
        while (!done() && clock.ticks() < until) loop.waitUntil(std::min(until, clock.ticks() + 50));
        return done();
    }
};

}  // namespace vexil::probe::test
