// The suite's real programs against the simulator as a sign on the wire:
// `vexilsim --headless` on a loopback port or a pseudo-terminal, the
// Communications Manager (`txhub --headless`) and the other senders run as
// processes of the test. What the sign shows is read through its --dots
// snapshot (SIGUSR1) and compared with what `vexilsim-render --dots` makes
// of the same bytes. Everything the programs touch is the test's own: home
// folder, settings, runtime folder, device map.
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/scoped_env.h"

namespace vexil::sim::wire_e2e {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::readFile;
using test_support::TempDir;
using test_support::writeFile;

/// The display of every test: the simulator's command line and the same
/// display as vexilsim-render reads it.
inline const std::vector<std::string> kDisplayFlags = {"-title", "Wire", "-x", "80", "-y", "16"};
inline const std::string kDisplayText = "Wire,80,16,3,3FFF,3FF,77";

/// Waits (real time) until `done` holds; false after `limit`.
template <typename Done>
bool waitFor(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

/// The rows of a dot dump, without its heading line (which counts frames).
inline std::string dumpRows(const std::string& dump) {
    const auto nl = dump.find('\n');
    return nl == std::string::npos ? std::string() : dump.substr(nl + 1);
}

/// `vexilsim --headless` with its wire options, stopped by its pid.
class HeadlessSim {
public:
    HeadlessSim(const TempDir& dir, const std::vector<std::string>& wire)
        : dots_(dir / "sim.dots"), out_(dir / "sim.out"), err_(dir / "sim.err") {
        std::vector<std::string> args{"--headless", "-class", "WireSim", "--dots", dots_.string()};
        args.insert(args.end(), wire.begin(), wire.end());
        args.insert(args.end(), kDisplayFlags.begin(), kDisplayFlags.end());
        process_ = std::make_unique<ChildProcess>(test_support::binDir() / "vexilsim", args, out_, err_);
        ready_ = waitFor(
                     [this] {
                         return process_->stdoutText().find("running without a window") != std::string::npos ||
                                !process_->running();
                     },
                     20s) &&
                 process_->running();
    }
    ~HeadlessSim() {
        process_->signal(SIGTERM);
        process_->wait(10s);
    }
    bool ready() const { return ready_; }
    std::string output() const { return process_->stdoutText() + process_->stderrText(); }
    ChildProcess& process() { return *process_; }

    /// The port of "listening on 127.0.0.1:PORT" (or "[::1]:PORT"); 0 when none.
    int port() const {
        static const std::regex line(R"(listening on (?:127\.0\.0\.1|\[::1\]):(\d+))");
        std::smatch m;
        const std::string out = process_->stdoutText();
        return std::regex_search(out, m, line) ? std::stoi(m[1]) : 0;
    }

    /// What the sign shows now: its dot dump, rows only ("" when no
    /// snapshot came).
    std::string shows() {
        std::error_code ec;
        std::filesystem::remove(dots_, ec);
        process_->signal(SIGUSR1);
        if (!waitFor([this] { return std::filesystem::exists(dots_); }, 10s)) return {};
        return dumpRows(readFile(dots_).value_or(""));
    }
    /// Takes snapshots until the sign shows `rows` (a page may be caught
    /// between two plays of a text); the last one taken.
    std::string showsEventually(const std::string& rows, std::chrono::milliseconds limit = 10s) {
        std::string last;
        waitFor([&] { return (last = shows()) == rows; }, limit);
        return last;
    }

private:
    std::filesystem::path dots_, out_, err_;
    std::unique_ptr<ChildProcess> process_;
    bool ready_ = false;
};

class WireE2e : public ::testing::Test {
protected:
    WireE2e() {
        std::filesystem::create_directories(dir_ / "runtime");
        std::filesystem::permissions(dir_ / "runtime", std::filesystem::perms::owner_all);
        env_.set("XDG_RUNTIME_DIR", (dir_ / "runtime").string());
        env_.set("XDG_CONFIG_HOME", (dir_ / "config").string());
        env_.set("VEXILSIM_INI", (dir_ / "vexilsim.ini").string());
        env_.set("TXHUB_HOME", std::nullopt);
        // An "errorbox" of the test's own on PATH, for jobs that fail.
        writeFile(dir_ / "tools" / "errorbox", "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions(dir_ / "tools" / "errorbox", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        env_.set("PATH", (dir_ / "tools").string() + ":" + (path ? path : ""));
        env_.set("TXHUB_ERRORBOX", (dir_ / "tools" / "errorbox").string());
        std::filesystem::create_directories(home());
    }

    std::filesystem::path home() const { return dir_ / "home"; }
    void site(const std::string& text) { writeFile(home() / "locbook.ini", text); }
    void jobFile(int job, const std::string& name, const std::string& bytes) {
        writeFile(home() / std::to_string(job) / name, bytes);
    }
    std::filesystem::path jobFolder(int job) const { return home() / std::to_string(job); }

    /// Runs `txhub --headless --exit-when-idle` with `submission` to its end.
    test_support::RunResult txhub(const std::string& submission) {
        return test_support::runProgram(test_support::binDir() / "txhub",
                                        {"--headless", "--exit-when-idle", "--home", home().string(), "--", submission},
                                        dir_.path(), 120s);
    }

    /// Every daily log of the home folder.
    std::string log() const {
        std::string all;
        for (const auto& e : std::filesystem::directory_iterator(home()))
            if (e.path().extension() == ".log") all += readFile(e.path()).value_or("");
        return all;
    }

    /// What vexilsim-render shows of `payloads` (the first replaces, the
    /// others add) after `frames` frames, rows only; extra options before.
    std::string rendered(const std::vector<std::string>& payloads, const std::vector<std::string>& extra = {},
                         int frames = 200) {
        std::vector<std::string> args{"--display", kDisplayText, "--frames", std::to_string(frames), "--dots"};
        args.insert(args.end(), extra.begin(), extra.end());
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            const auto file = dir_ / ("payload" + std::to_string(++payloadCount_));
            writeFile(file, payloads[i]);
            args.push_back(file.string());
        }
        const auto r = test_support::runProgram(test_support::binDir() / "vexilsim-render", args, dir_.path());
        EXPECT_EQ(r.status, 0) << r.err;
        return dumpRows(r.out);
    }

    TempDir dir_{"vexilsim-wire-e2e"};
    test_support::ScopedEnv env_;
    int payloadCount_ = 0;
};

}  // namespace vexil::sim::wire_e2e
