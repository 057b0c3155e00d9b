// The real txhub program (--headless) against real peers: a fake sign on a
// pseudo-terminal or a loopback socket, a fake Hayes modem, ser2net, a
// private cupsd. Everything the program touches is the test's own: home
// folder, settings, runtime folder (message ports), device map, and an
// "errorbox" that only notes that it was started. txhub looks for errorbox in
// its own folder first, where the suite's real one lies: the test runs a copy
// of txhub from the folder of its own errorbox. Real time, with generous
// limits.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/peers/sign_peers.h"
#include "tests/support/child_process.h"
#include "tests/txhub/txhub_fixtures.h"

namespace vexil::txhub::e2e {

using namespace std::chrono_literals;
using test::readFile;
using test::TempDir;
using test::writeFile;

inline std::filesystem::path binFolder() {
    const char* bin = std::getenv("VEXIL_BIN_DIR");
    return bin ? std::filesystem::path(bin) : std::filesystem::path(".");
}

/// One started program; standard output and error go to files. Killed (by
/// its pid) if it is still running at the end.
class Process : public test_support::ChildProcess {
public:
    using ChildProcess::ChildProcess;
    /// The exit status, or -1 when it did not exit within `limit`.
    int wait(std::chrono::milliseconds limit = 60s) { return ChildProcess::wait(limit); }
    std::string out() const { return stdoutText(); }
    std::string err() const { return stderrText(); }
};

/// The far end of a line that only records what arrives, with the time, on
/// a thread of its own.
class LineRecorder {
public:
    struct Burst {
        std::chrono::steady_clock::time_point at;
        std::string bytes;
    };
    explicit LineRecorder(test_peers::Pty& pty) : pty_(pty), thread_([this](std::stop_token stop) { serve(stop); }) {}
    ~LineRecorder() {
        thread_.request_stop();
        thread_.join();
    }
    std::string all() const {
        std::lock_guard lock(mutex_);
        std::string out;
        for (const Burst& b : bursts_) out += b.bytes;
        return out;
    }
    /// When byte `offset` of all() arrived.
    std::chrono::steady_clock::time_point timeOf(std::size_t offset) const {
        std::lock_guard lock(mutex_);
        for (const Burst& b : bursts_) {
            if (offset < b.bytes.size()) return b.at;
            offset -= b.bytes.size();
        }
        return {};
    }
    /// Waits (real time, at most `limit`) until `bytes` arrived in all.
    bool waitFor(const std::string& bytes, std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (all().find(bytes) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

private:
    void serve(std::stop_token stop) {
        char buffer[4096];
        while (!stop.stop_requested()) {
            pollfd p{pty_.master(), POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(pty_.master(), buffer, sizeof buffer);
            if (n <= 0) continue;
            std::lock_guard lock(mutex_);
            bursts_.push_back({std::chrono::steady_clock::now(), std::string(buffer, static_cast<std::size_t>(n))});
        }
    }
    test_peers::Pty& pty_;
    mutable std::mutex mutex_;
    std::vector<Burst> bursts_;
    std::jthread thread_;
};

inline std::string textPacket(const std::string& address, const std::string& text) {
    return "\x01Z" + address +
           "\x02"
           "AA" +
           text + "\x04";
}

class E2eTest : public ::testing::Test {
protected:
    E2eTest() {
        ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        ::unsetenv("TXHUB_HOME");
        ::unsetenv("CUPS_SERVER");
        // An "errorbox" of the test's own, beside the copy of txhub, that
        // notes each start and its arguments ("started [--job] [22] ...").
        const auto box = tools_ / "errorbox";
        writeFile(box, "#!/bin/sh\n{ printf started; printf ' [%s]' \"$@\"; echo; } >> '" +
                           (tools_ / "errorbox.starts").string() + "'\n");
        std::filesystem::permissions(box, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", (tools_.path().string() + ":" + savedPath_).c_str(), 1);
        // The copy of txhub in tools_ loads the build's full program from
        // the build's library folder.
        const char* libraryPath = std::getenv("LD_LIBRARY_PATH");
        savedLibraryPath_ = libraryPath ? std::optional<std::string>(libraryPath) : std::nullopt;
        const std::string buildLibraries = (binFolder().parent_path() / "lib").string();
        ::setenv("LD_LIBRARY_PATH",
                 (savedLibraryPath_ ? buildLibraries + ":" + *savedLibraryPath_ : buildLibraries).c_str(), 1);
    }
    ~E2eTest() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        if (savedLibraryPath_) ::setenv("LD_LIBRARY_PATH", savedLibraryPath_->c_str(), 1);
        else ::unsetenv("LD_LIBRARY_PATH");
    }

    /// The program's own settings ("Settings", "Log Options").
    void settings(const std::string& text) { writeFile(config_ / "Brenlow Devices, Inc." / "txhub.ini", text); }
    void site(const std::string& text) { writeFile(home_ / "locbook.ini", text); }
    std::filesystem::path folder(int job) const { return home_ / std::to_string(job); }
    void jobFile(int job, const std::string& name, const std::string& bytes) { writeFile(folder(job) / name, bytes); }

    /// Starts `txhub --headless --exit-when-idle --home HOME [extra] -- submission`.
    std::unique_ptr<Process> start(const std::string& submission, const std::vector<std::string>& extra = {}) {
        const auto program = tools_ / "txhub";
        if (!std::filesystem::exists(program)) std::filesystem::copy_file(binFolder() / "txhub", program);
        std::vector<std::string> argv{program.string(), "--headless", "--exit-when-idle", "--home",
                                      home_.path().string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back("--");
        argv.push_back(submission);
        ++runs_;
        return std::make_unique<Process>(argv, tools_ / ("out" + std::to_string(runs_)),
                                         tools_ / ("err" + std::to_string(runs_)));
    }

    /// Every daily log of the home folder, in name order.
    std::string log() const {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(home_.path()))
            if (e.path().extension() == ".log") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::string all;
        for (const auto& f : files) all += readFile(f);
        return all;
    }
    std::string resubmit() const { return readFile(home_ / "resubmit.ini"); }
    /// The lines the test's errorbox wrote, one per start.
    std::string errorBoxCalls() const {
        // The box runs detached: give it a moment to write its line.
        std::string starts;
        for (int i = 0; i < 50; ++i) {
            starts = readFile(tools_ / "errorbox.starts");
            if (!starts.empty()) break;
            std::this_thread::sleep_for(20ms);
        }
        return starts;
    }
    int errorBoxStarts() const {
        const std::string starts = errorBoxCalls();
        return static_cast<int>(std::count(starts.begin(), starts.end(), '\n'));
    }

    TempDir runtime_;
    TempDir config_;
    TempDir home_;
    TempDir tools_;
    test_peers::PortMap ports_;
    std::string savedPath_;
    std::optional<std::string> savedLibraryPath_;
    int runs_ = 0;
};

/// A pager site on COM1 (a pty, recorded) and job 41, a 392-byte text: in
/// packets of 150 bytes it goes in three, each after the site's packet delay.
template <class Base>
class PagerFixture : public Base {
protected:
    PagerFixture() : recorder_(line_) {
        this->ports_.map("COM1", line_.slavePath());
        std::string text(392, ' ');
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
        data_ = textPacket("01", text);
        this->jobFile(41, "m.ezt", data_);
    }
    void pagerSite(int delaySeconds) {
        this->site("[Pager]\r\nPort=COM1\r\nWireless=1\r\nPacketSize=150\r\nPacketDelay=" +
                   std::to_string(delaySeconds) + "\r\nPager Header=<PG [CAP CODE]>\r\nPager Trailer=<END>\r\n");
    }
    const std::string header_ = "<PG 777>";
    const std::string trailer_ = "<END>";
    test_peers::Pty line_;
    LineRecorder recorder_;
    std::string data_;
};

}  // namespace vexil::txhub::e2e
