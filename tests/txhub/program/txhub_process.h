// The real txhub program as the program tests start it, and a wait for a
// condition in real time.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace vexil::txhub::test {

using namespace std::chrono_literals;

inline std::filesystem::path txhubProgram() {
    const char* bin = std::getenv("VEXIL_BIN_DIR");
    return bin ? std::filesystem::path(bin) / "txhub" : std::filesystem::path("txhub");
}

/// Polls `done` every 20 ms; false when it is still false after `limit`.
template <typename Pred>
bool waitFor(Pred done, std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

/// One started txhub; its standard error goes to a file, its standard output
/// to /dev/null. Killed (by its pid) if still running at the end.
class Txhub : public test_support::ChildProcess {
public:
    Txhub(const std::vector<std::string>& args, const std::filesystem::path& errFile)
        : ChildProcess(txhubProgram(), args, {}, errFile) {}
    /// The exit status, or -1 when it did not exit within `limit`.
    int wait(std::chrono::milliseconds limit = 20s) { return ChildProcess::wait(limit); }
    /// Waits until standard error holds `text`; false after `limit`.
    bool waitForStderr(const std::string& text, std::chrono::milliseconds limit = 15s) const {
        return waitFor([&] { return stderrText().find(text) != std::string::npos; }, limit);
    }
};

}  // namespace vexil::txhub::test
