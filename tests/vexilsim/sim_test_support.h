// Helpers of the simulator's tests that only the simulator needs: a private
// environment for the window and the programs (HOME, XDG_*, VEXILSIM_INI
// under a temporary folder) and packets in raw form. Temporary folders,
// files, environment values and started programs are the shared ones of
// tests/support.
#pragma once

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "tests/support/files.h"
#include "tests/support/scoped_env.h"

namespace vexil::sim::test {

/// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR and
/// VEXILSIM_INI into a temporary folder for the life of the object, so
/// neither the test nor the programs it starts touch the user's own.
class PrivateEnvironment {
public:
    PrivateEnvironment() {
        const auto runtime = dir_ / "runtime";
        std::filesystem::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
        env_.set("HOME", (dir_ / "home").string());
        env_.set("XDG_CONFIG_HOME", (dir_ / "config").string());
        env_.set("XDG_DATA_HOME", (dir_ / "data").string());
        env_.set("XDG_RUNTIME_DIR", runtime.string());
        env_.set("VEXILSIM_INI", settingsFile().string());
    }
    std::filesystem::path settingsFile() const { return dir_ / "config" / "vexilsim.ini"; }
    const vexil::test_support::TempDir& dir() const { return dir_; }

private:
    vexil::test_support::TempDir dir_{"vexilsim-test"};
    vexil::test_support::ScopedEnv env_;  // put back before the folder goes
};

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
