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
//
// The sign on the wire, `vexilsim --headless --listen` on a loopback port:
//   - BM_HeadlessIdleCpuShare: its processor share while nothing comes;
//   - BM_MegabyteTextThroughListen: a 1 MiB text packet with a status
//     request queued behind it, from the first byte sent to the status
//     answer, beside a plain sink in this process that takes the same bytes
//     and answers one byte after the last, in turn, medians (`ratio`).
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_stats.h"
#include "bench_payloads.h"
#include "platform/folders.h"
#include "platform/message_port.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback_socket.h"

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
    const std::filesystem::path& root() const { return root_; }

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

/// `vexilsim --headless --listen 127.0.0.1:0` in `box`, up and listening.
class HeadlessOnTcp {
public:
    explicit HeadlessOnTcp(const Sandbox& box)
        : out_(box.root() / "sim.out"),
          sim_(program(),
               {"--headless", "--listen", "127.0.0.1:0", "-class", "VexilSimBench" + std::to_string(::getpid())}, out_,
               box.root() / "sim.err") {
        static const std::regex line(R"(listening on 127\.0\.0\.1:(\d+))");
        const auto end = Clock::now() + 30s;
        std::smatch m;
        std::string text;
        while (Clock::now() < end && sim_.running()) {
            text = sim_.stdoutText();
            if (text.find("running without a window") != std::string::npos && std::regex_search(text, m, line)) {
                port_ = static_cast<std::uint16_t>(std::stoi(m[1]));
                return;
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    std::uint16_t port() const { return port_; }
    test_support::ChildProcess& process() { return sim_; }

private:
    std::filesystem::path out_;
    test_support::ChildProcess sim_;
    std::uint16_t port_ = 0;
};

void BM_HeadlessIdleCpuShare(benchmark::State& state) {
    for (auto _ : state) {
        Sandbox box;
        HeadlessOnTcp sim(box);
        if (sim.port() == 0) {
            state.SkipWithError("the simulator did not listen");
            return;
        }
        std::this_thread::sleep_for(1s);
        const auto begin = Clock::now();
        const std::uint64_t cpuBegin = processCpuNs(sim.process().pid());
        std::this_thread::sleep_for(std::chrono::milliseconds(10) * kMeasuredFrames);
        const std::uint64_t cpuEnd = processCpuNs(sim.process().pid());
        const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
        sim.process().signal(SIGTERM);
        const int status = sim.process().wait(30s);
        state.SetIterationTime(wall);
        state.counters["cpu_share_of_core"] = static_cast<double>(cpuEnd - cpuBegin) * 1e-9 / wall;
        if (status != 0) state.SkipWithError("the simulator did not end cleanly");
    }
}

/// Sends `bytes` on a new connection to `port` and reads until the answer
/// ends with `last`; the seconds from the first byte sent, or -1.
double sendAndAwait(std::uint16_t port, const std::string& bytes, char last) {
    const int fd = test_support::connectLoopback(port);
    if (fd < 0) return -1;
    const auto begin = Clock::now();
    bool ok = test_support::sendAll(fd, bytes);
    char c = 0;
    while (ok) {
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n <= 0) ok = false;
        else if (c == last) break;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    ::close(fd);
    return ok ? seconds : -1;
}

/// A plain sink on a loopback port: takes `expected` bytes from each
/// connection and answers one byte.
class PlainSink {
public:
    explicit PlainSink(std::size_t expected) : expected_(expected) {
        fd_ = test_support::listenLoopback(port_);
        thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
    }
    ~PlainSink() {
        thread_.request_stop();
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }

private:
    void serve(const std::stop_token& stop) {
        std::vector<char> buffer(1 << 16);
        while (!stop.stop_requested()) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::size_t got = 0;
            while (got < expected_) {
                const ssize_t n = ::recv(c, buffer.data(), buffer.size(), 0);
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            test_support::sendAll(c, "\x04");
            ::close(c);
        }
    }

    std::size_t expected_;
    std::uint16_t port_ = 0;
    int fd_ = -1;
    std::jthread thread_;
};

void BM_MegabyteTextThroughListen(benchmark::State& state) {
    std::string text;
    while (text.size() < (std::size_t{1} << 20)) text += "LONG TEXT ";
    const std::string bytes =
        signproto::writePacket(signproto::Notation::Raw, 'Z', "00", {"AA" + text}) + std::string("\x01Z00\x02"
                                                                                                 "F*\x04");
    for (auto _ : state) {
        Sandbox box;
        HeadlessOnTcp sim(box);
        PlainSink sink(bytes.size());
        if (sim.port() == 0) {
            state.SkipWithError("the simulator did not listen");
            return;
        }
        std::vector<double> simTimes, sinkTimes;
        // The first round of each warms up (the first allocations of that size).
        for (int round = 0; round < 12; ++round) {
            const double simTime = sendAndAwait(sim.port(), bytes, '\x04');
            const double sinkTime = sendAndAwait(sink.port(), bytes, '\x04');
            if (round > 0) {
                simTimes.push_back(simTime);
                sinkTimes.push_back(sinkTime);
            }
            if (simTime < 0 || sinkTime < 0) {
                state.SkipWithError("no answer came");
                return;
            }
        }
        const double simMedian = vexil::bench::median(simTimes), sinkMedian = vexil::bench::median(sinkTimes);
        sim.process().signal(SIGTERM);
        sim.process().wait(30s);
        state.SetIterationTime(simMedian);
        state.counters["sim_ms"] = simMedian * 1e3;
        state.counters["sink_ms"] = sinkMedian * 1e3;
        state.counters["ratio"] = simMedian / sinkMedian;
    }
}

BENCHMARK(BM_HeadlessIdleCpuShare)
    ->Iterations(1)
    ->Repetitions(2)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_MegabyteTextThroughListen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexil::sim::bench

BENCHMARK_MAIN();
