// Helpers of the simulator program's tests: temporary folders, files, a
// private environment (HOME, XDG_*, VEXILSIM_INI under a temporary folder),
// started programs stopped by their own pid, and packets in raw form.
#pragma once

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

namespace vexilsim::test {

using namespace std::chrono_literals;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vexilsim-test-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& file, const std::string& data) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << data;
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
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
class Program {
public:
    Program(const std::filesystem::path& program, const std::vector<std::string>& args, const std::filesystem::path& outFile,
            const std::filesystem::path& errFile)
        : out_(outFile), err_(errFile) {
        std::vector<std::string> argv{program.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in >= 0) ::dup2(in, 0);
            if (out >= 0) ::dup2(out, 1);
            if (err >= 0) ::dup2(err, 2);
            std::vector<char*> raw;
            for (auto& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            ::execv(raw[0], raw.data());
            ::_exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// The exit status (128 + signal when killed), or -1 when it did not
    /// end within `limit`.
    int wait(std::chrono::milliseconds limit = 30s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!exited_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(10ms);
        }
        return status_;
    }
    bool running() {
        if (exited_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return !exited_;
    }
    void signal(int sig) { ::kill(pid_, sig); }
    std::string stdoutText() const { return readFile(out_); }
    std::string stderrText() const { return readFile(err_); }

private:
    std::filesystem::path out_;
    std::filesystem::path err_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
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
    return std::string("\x01Z00\x02" "A") + label + text + "\x04";
}
/// A raw string-file packet, as the string update control sends it.
inline std::string stringPacket(char label, const std::string& text) {
    return std::string("\x01Z00\x02G") + label + "\x07" "0" "\x1c" "1" + text + "\x04";
}

}  // namespace vexilsim::test
