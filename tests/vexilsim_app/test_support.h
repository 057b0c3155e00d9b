// Helpers of the simulator program's tests: temporary folders, files, a
// private environment (HOME, XDG_*, VEXILSIM_INI under a temporary folder),
// started programs stopped by their own pid, and packets in raw form.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vexil::sim::test {

using namespace std::chrono_literals;

/// A fresh temporary folder (tests/support/files.h) named vexilsim-test-XXXXXX.
class TempDir : public vexil::test_support::TempDir {
public:
    TempDir() : vexil::test_support::TempDir("vexilsim-test") {}
};

using vexil::test_support::writeFile;  // makes the folders above the file

/// The file's bytes, or "" when it cannot be opened.
inline std::string readFile(const std::filesystem::path& file) { return vexil::test_support::fileText(file); }

/// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR and
/// VEXILSIM_INI into a temporary folder for the life of the object, so
/// neither the test nor the programs it starts touch the user's own.
class PrivateEnvironment {
public:
    PrivateEnvironment() {
        const auto runtime = dir_ / "runtime";
        std::filesystem::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
        set("HOME", dir_ / "home");
        set("XDG_CONFIG_HOME", dir_ / "config");
        set("XDG_DATA_HOME", dir_ / "data");
        set("XDG_RUNTIME_DIR", runtime);
        set("VEXILSIM_INI", settingsFile());
    }
    ~PrivateEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    std::filesystem::path settingsFile() const { return dir_ / "config" / "vexilsim.ini"; }
    const TempDir& dir() const { return dir_; }

private:
    void set(const std::string& name, const std::filesystem::path& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

inline std::filesystem::path binDir() {
    const char* bin = std::getenv("VEXIL_BIN_DIR");
    return bin ? std::filesystem::path(bin) : std::filesystem::current_path();
}

/// One started program with standard output and error in files. Killed
/// (by its pid) when still running at the end.
class Program : public vexil::test_support::ChildProcess {
public:
    Program(const std::filesystem::path& program, const std::vector<std::string>& args,
            const std::filesystem::path& outFile, const std::filesystem::path& errFile)
        : ChildProcess(program, args, outFile, errFile) {}

    /// The exit status (128 + signal when killed), or -1 when it did not
    /// end within `limit`.
    int wait(std::chrono::milliseconds limit = 30s) { return ChildProcess::wait(limit); }
};

/// Runs a program to its end (at most `limit`) and returns its status.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};
inline RunResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                            const std::filesystem::path& scratch, std::chrono::milliseconds limit = 60s) {
    Program p(program, args, scratch / "run.out", scratch / "run.err");
    RunResult r;
    r.status = p.wait(limit);
    r.out = p.stdoutText();
    r.err = p.stderrText();
    return r;
}

/// A raw one-command text packet: SOH Z 00 STX A <label> <text> EOT.
inline std::string textPacket(char label, const std::string& text) {
    return std::string("\x01Z00\x02"
                       "A") +
           label + text + "\x04";
}
/// A raw string-file packet, as the string update control sends it.
inline std::string stringPacket(char label, const std::string& text) {
    return std::string("\x01Z00\x02G") + label +
           "\x07"
           "0"
           "\x1c"
           "1" +
           text + "\x04";
}

}  // namespace vexil::sim::test
