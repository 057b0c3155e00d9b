// The txhub program as a process: the processor time it uses while it waits
// for a sign that never answers, the time from a second start's hand-over to
// the first byte on the line, and a 1 MiB job over TCP/IP beside a plain
// send of the same bytes.
//
// Both start the real `txhub --headless` (found beside this benchmark, or in
// $VEXIL_BIN_DIR) with a home folder, settings, message-port folder and
// device map of their own; the sign is a fake on a pseudo-terminal, or a
// loopback TCP sink that counts what arrives.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include "bench/bench_stats.h"
#include "bench_support.h"

namespace vexil::txhub::bench {
namespace {

using namespace std::chrono_literals;

// One job to a sign that stays silent: the clear-errors packet, the file,
// the read-status packet, then five seconds without an answer, the clock.
// The share is the program's user and system time over its wall time.
void BM_SilentSignWaitCpuShare(benchmark::State& state) {
    for (auto _ : state) {
        Sandbox box;
        test_peers::FakeSign sign(test_peers::FakeSign::Transport::Pty);
        sign.setSilent(true);
        test_peers::PeerThread peers;
        peers.attach(sign);
        box.ports.map("COM2", sign.slavePath());
        box.site("[Shop]\r\nPort=COM2\r\n");
        box.jobFile(7, "m.ezt",
                    "\x01Z01\x02"
                    "AAsilence\x04");

        const auto begin = std::chrono::steady_clock::now();
        const pid_t pid = box.startTxhub({"--headless", "--exit-when-idle", "--", "7 \"A\" \"Shop\" \"1\" 1 0 0 0"});
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.SetIterationTime(wall);
        state.counters["wall_s"] = wall;
        state.counters["cpu_s"] = cpu;
        state.counters["cpu_share_of_core"] = cpu / wall;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("txhub did not end cleanly");
        peers.call([&] { sign.detach(); });
    }
}
BENCHMARK(BM_SilentSignWaitCpuShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A running txhub without a window; each iteration is a second start that
// hands a new job over. Timed: from the second start to the first byte of
// the job on the line (the preamble of its first file). `median_ms` is the
// figure, `low_ms` and `high_ms` the spread of the iterations.
void BM_HandOverToFirstByte(benchmark::State& state) {
    Sandbox box;
    test_peers::Pty line;
    LineCounter counter(line);
    box.ports.map("COM2", line.slavePath());
    box.site("[Shop]\r\nPort=COM2\r\n");
    const pid_t first = box.startTxhub({"--headless"});
    if (!box.waitForMainPort(10s)) {
        state.SkipWithError("the first txhub did not come up");
        ::kill(first, SIGKILL);
        ::waitpid(first, nullptr, 0);
        return;
    }
    int job = 100;
    std::vector<double> times;
    for (auto _ : state) {
        ++job;
        box.jobFile(job, "m.ezt",
                    "\x01Z01\x02"
                    "AAhello\x04");
        const std::size_t before = counter.count();
        const auto begin = std::chrono::steady_clock::now();
        const pid_t second = box.startTxhub({std::to_string(job) + " \"A\" \"Shop\" \"1\" 0 0 0 0"});
        const auto arrived = counter.waitBeyond(before, 10s);
        ::waitpid(second, nullptr, 0);
        if (!arrived) {
            state.SkipWithError("no byte arrived");
            break;
        }
        const double took = std::chrono::duration<double>(*arrived - begin).count();
        state.SetIterationTime(took);
        times.push_back(took * 1e3);
        // Not timed: the job ends (clock pause, clock packet) before the next.
        box.waitGone(job, 10s);
    }
    ::kill(first, SIGTERM);
    ::waitpid(first, nullptr, 0);
    if (times.empty()) return;
    state.counters["median_ms"] = vexil::bench::median(times);
    state.counters["low_ms"] = *std::min_element(times.begin(), times.end());
    state.counters["high_ms"] = *std::max_element(times.begin(), times.end());
}
BENCHMARK(BM_HandOverToFirstByte)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

// A 1 MiB job through `txhub --headless` to a loopback TCP sink, beside a
// plain send() loop of the same bytes to the same sink. Both are timed at
// the sink, from the first byte of the data to the last, so the program's
// start, its connection and the clock packet after the file are not
// counted. One pair an iteration, the two in turn and the order changed
// every pair (the program first in every other one), so that neither side
// always runs on a machine that the other has just warmed or loaded.
// `ratio` is the median of the pairs' ratios (the program's time over the
// plain send's), `low` and `high` their spread, `q1` and `q3` its quartiles;
// run with repetitions, the median of those is the figure.
// BM_TenMegabyteJobOverTcp is the same with 10 MiB.
void jobOverTcp(benchmark::State& state, const std::string& data) {
    std::vector<double> ratios, engines, plains;
    bool programFirst = false;
    for (auto _ : state) {
        Sandbox box;
        TcpCounter sign;
        box.site("[Net]\r\nTCPIP=1\r\nIPPort=" + std::to_string(sign.port()) + "\r\n");
        box.jobFile(9, "m.ezt", data);

        std::optional<double> plain, engine;
        const auto plainSend = [&] {
            const std::size_t before = sign.count();
            const int fd = test_support::connectLoopback(sign.port());
            if (fd >= 0) test_support::sendAll(fd, data);
            const auto first = sign.waitBeyond(before, 10s);
            const auto last = sign.waitTotal(before + data.size(), 10s);
            ::close(fd);
            if (first && last) plain = std::chrono::duration<double>(*last - *first).count();
        };
        const auto programSend = [&] {
            const std::size_t before = sign.count();
            const pid_t pid =
                box.startTxhub({"--headless", "--exit-when-idle", "--", "9 \"A\" \"Net\" \"127.0.0.1\" 0 0 0 0"});
            const auto first = sign.waitBeyond(before, 30s);
            const auto last = sign.waitTotal(before + data.size(), 30s);
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (first && last) engine = std::chrono::duration<double>(*last - *first).count();
        };
        if (programFirst) {
            programSend();
            plainSend();
        } else {
            plainSend();
            programSend();
        }
        programFirst = !programFirst;
        if (!plain || !engine) {
            state.SkipWithError("the bytes did not all arrive");
            break;
        }
        state.SetIterationTime(*engine);
        engines.push_back(*engine);
        plains.push_back(*plain);
        if (*plain > 0) ratios.push_back(*engine / *plain);
    }
    state.counters["engine_ms"] = vexil::bench::median(engines) * 1e3;
    state.counters["plain_send_ms"] = vexil::bench::median(plains) * 1e3;
    state.counters["ratio"] = vexil::bench::median(ratios);
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        state.counters["low"] = ratios.front();
        state.counters["high"] = ratios.back();
        state.counters["q1"] = ratios[ratios.size() / 4];
        state.counters["q3"] = ratios[ratios.size() * 3 / 4];
    }
}

void BM_MegabyteJobOverTcp(benchmark::State& state) { jobOverTcp(state, megabyte()); }
BENCHMARK(BM_MegabyteJobOverTcp)
    ->Iterations(15)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_TenMegabyteJobOverTcp(benchmark::State& state) {
    std::string data;
    const std::string one = megabyte();
    for (int i = 0; i < 10; ++i) data += one;
    jobOverTcp(state, data);
}
BENCHMARK(BM_TenMegabyteJobOverTcp)->Iterations(31)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexil::txhub::bench

BENCHMARK_MAIN();
