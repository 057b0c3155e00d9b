// The vexilsim program as a process: the processor share of the whole
// process (the time of all its threads on a processor, from the kernel's
// per-thread accounting, over the wall time) over a fixed number of frames,
// with a held page that never changes and with the demonstration playing,
// on the default display at zoom 5 and on a 640 x 480 display at zoom 1.
//
// The program runs on Qt's offscreen platform with a screen large enough for
// both displays (found beside this benchmark, or in $VEXIL_BIN_DIR), with its
// settings file and message-port folder of its own; the payload arrives
// through its message port as a replace (code 586), as the Communications
// Manager sends it. The counter `cpu_share_of_core` is the share of one
// core.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench_payloads.h"
#include "platform/folders.h"
#include "platform/message_port.h"
#include "tests/support/child_process.h"

namespace vexil::sim::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::filesystem::path program() {
    if (const char* bin = std::getenv("VEXIL_BIN_DIR")) return std::filesystem::path(bin) / "vexilsim";
    return folders::programFolder() / "vexilsim";
}

/// Nanoseconds that all threads of `pid` have run so far (the first field
/// of each thread's schedstat).
std::uint64_t processCpuNs(pid_t pid) {
    std::uint64_t total = 0;
    std::error_code ec;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "schedstat");
        std::uint64_t ns = 0;
        if (in >> ns) total += ns;
    }
    return total;
}

/// Folders of its own for one simulator process; the environment of this
/// process points at them for the life of the object (the message port is
/// found through it).
class Sandbox {
public:
    Sandbox() {
        char pattern[] = "/tmp/vexilsim-bench-XXXXXX";
        root_ = ::mkdtemp(pattern);
        std::filesystem::create_directories(root_ / "runtime");
        std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
        std::filesystem::create_directories(root_ / "config");
        std::ofstream(root_ / "screen.json") << kLargeScreenJson;
        ::setenv("HOME", root_.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("VEXILSIM_INI", (root_ / "config" / "vexilsim.ini").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + (root_ / "screen.json").string()).c_str(), 1);
    }
    ~Sandbox() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void zoom(int z) const { std::ofstream(root_ / "config" / "vexilsim.ini") << "[Settings]\r\nZoom=" << z << "\r\n"; }

private:
    std::filesystem::path root_;
};

bool waitForClass(const std::string& name, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!findClass(name)) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

void processShare(benchmark::State& state, BenchDisplay display, const std::string& payload) {
    for (auto _ : state) {
        Sandbox box;
        box.zoom(display.zoom);
        const std::string cls = "VexilSimBench" + std::to_string(::getpid());
        test_support::ChildProcess sim(program(),
                                       {"-class", cls, "-title", "Bench", "-x", std::to_string(display.columns), "-y",
                                        std::to_string(display.rows)},
                                       {}, {});
        const pid_t pid = sim.pid();
        if (!waitForClass(cls, 30s) || sendCopyData(cls, 0, 586, payload) != 1) {
            state.SkipWithError("the simulator did not take the payload");
            return;
        }
        std::this_thread::sleep_for(1s);  // the first page is on
        const auto begin = Clock::now();
        const std::uint64_t cpuBegin = processCpuNs(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(10) * kMeasuredFrames);
        const std::uint64_t cpuEnd = processCpuNs(pid);
        const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
        sim.signal(SIGTERM);
        const int status = sim.wait(30s);
        const double cpu = static_cast<double>(cpuEnd - cpuBegin) * 1e-9;
        state.SetIterationTime(wall);
        state.counters["cpu_share_of_core"] = cpu / wall;
        if (status != 0) state.SkipWithError("the simulator did not end cleanly");
    }
}

void BM_ProcessHeldDefault(benchmark::State& s) { processShare(s, kDefaultDisplay, heldPage()); }
void BM_ProcessHeld640x480(benchmark::State& s) { processShare(s, kLargeDisplay, heldPage()); }
void BM_ProcessPlayingDefault(benchmark::State& s) { processShare(s, kDefaultDisplay, demonstration()); }
void BM_ProcessPlaying640x480(benchmark::State& s) { processShare(s, kLargeDisplay, demonstration()); }

BENCHMARK(BM_ProcessHeldDefault)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_ProcessHeld640x480)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_ProcessPlayingDefault)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_ProcessPlaying640x480)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vexil::sim::bench

BENCHMARK_MAIN();
