// Helpers of the launcher bar's tests: a private environment (HOME, XDG_*,
// PATH in a temporary folder), recording programs that write down how they
// were started, and waiting for a file to be complete.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/files.h"
#include "tests/support/scoped_env.h"

namespace vexil::dunmorabar::test {

using vexil::test_support::fileText;
using vexil::test_support::TempDir;
using vexil::test_support::writeFile;

/// HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and PATH point into a temporary
/// folder for the life of the object; PATH holds only `bin()`, so no program
/// of the machine (an image editor, say) is found by accident.
class PrivateEnvironment {
public:
    PrivateEnvironment() {
        std::filesystem::create_directories(dir_ / "runtime");
        ::chmod((dir_ / "runtime").c_str(), 0700);
        std::filesystem::create_directories(bin());
        env_.set("HOME", (dir_ / "home").string());
        env_.set("XDG_CONFIG_HOME", (dir_ / "config").string());
        env_.set("XDG_RUNTIME_DIR", (dir_ / "runtime").string());
        env_.set("PATH", bin().string());
    }
    const TempDir& dir() const { return dir_; }
    std::filesystem::path bin() const { return dir_ / "bin"; }
    std::filesystem::path settingsFile() const { return dir_ / "config" / "VexilNET2.0.ini"; }

private:
    TempDir dir_{"dunmorabar-test"};
    vexil::test_support::ScopedEnv env_;
};

/// Writes an executable `folder`/`name` that records, in `record`, its own
/// path, its working folder and its arguments, one "key=value" a line, and
/// "end" last. It uses only the shell's built-ins, so it runs with any PATH.
inline std::filesystem::path writeRecorder(const std::filesystem::path& folder, const std::string& name,
                                           const std::filesystem::path& record) {
    const auto program = folder / name;
    writeFile(program, "#!/bin/sh\n"
                       "{ printf 'program=%s\\n' \"$0\"; printf 'cwd=%s\\n' \"$(pwd)\";\n"
                       "  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; printf 'end\\n'; } > '" +
                           record.string() + "'\n");
    ::chmod(program.c_str(), 0755);
    return program;
}

/// What a recorder wrote, once complete: key to value (the last "arg"
/// stands for all); nullopt when nothing complete came within `limit`.
inline std::optional<std::map<std::string, std::string>> waitForRecord(
    const std::filesystem::path& record, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        const std::string text = fileText(record);
        if (text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0) {
            std::map<std::string, std::string> fields;
            std::size_t start = 0;
            while (start < text.size()) {
                const std::size_t end = text.find('\n', start);
                const std::string line = text.substr(start, end - start);
                const std::size_t eq = line.find('=');
                if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
                start = end + 1;
            }
            return fields;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

/// Changes this process's working folder for the life of the object.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }

private:
    std::filesystem::path old_;
};

}  // namespace vexil::dunmorabar::test
