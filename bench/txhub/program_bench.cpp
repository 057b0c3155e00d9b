// The txhub program as a process: the processor time it uses while it waits
// for a sign that never answers, and the time from a second start's
// hand-over to the first byte on the line.
//
// Both start the real `txhub --headless` (found beside this benchmark, or in
// $VEXIL_BIN_DIR) with a home folder, settings, message-port folder and
// device map of their own; the sign is a fake on a pseudo-terminal.
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>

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
// the job on the line (the preamble of its first file).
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
        state.SetIterationTime(std::chrono::duration<double>(*arrived - begin).count());
        // Not timed: the job ends (clock pause, clock packet) before the next.
        box.waitGone(job, 10s);
    }
    ::kill(first, SIGTERM);
    ::waitpid(first, nullptr, 0);
}
BENCHMARK(BM_HandOverToFirstByte)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexil::txhub::bench

BENCHMARK_MAIN();
