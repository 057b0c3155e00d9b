// A 1 MiB file through the transmission run over the serial line (a pty)
// and over TCP/IP (loopback), each beside a plain write of the same bytes to
// the same kind of peer. The run is the program's own (application object,
// queue, view, CommRun) on a PollLoop in real time. Timed: from the
// submission to the file's last byte at the peer (the clock packet that
// follows after the 500 ms pause is not counted). The counter `ratio` is
// engine time over plain-write time, over all iterations.
//
// Over TCP the run reads the file in one block of up to 1 MiB and hands it
// to the client in a few large sends (the client sets TCP_NODELAY, so no
// short segment waits for a delayed acknowledgement). The figure that
// leaves out the program's own start and connection is
// BM_MegabyteJobOverTcp in txhub_program_bench.
#include <memory>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "platform/poll_loop.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_view.h"
#include "txhub/engine/comm_run.h"
#include "txhub/jobs/commands.h"

namespace vexil::txhub::bench {
namespace {

/// The run as the program holds it, without a window.
struct Engine {
    explicit Engine(Sandbox& box)
        : app(loop, box.home.path(), box.config / "txhub.ini", prompt, frame), run(app.view()) {
        app.setTransmissionRun(&run);
    }
    void submit(const std::string& text) {
        app.queueSubmission(text);
        loop.dispatchPending();
    }
    PollLoop loop;
    test::RecordingPrompt prompt;
    test::FakeFrame frame;
    CTxhubApp app;
    CommRun run;
};

double seconds(Clock::time_point from, std::optional<Clock::time_point> to) {
    return to ? std::chrono::duration<double>(*to - from).count() : 0.0;
}

/// The times of all iterations, reported as their means.
struct Times {
    double engine = 0, plain = 0;
    int runs = 0;
    void add(benchmark::State& state, double engineSeconds, double plainSeconds) {
        state.SetIterationTime(engineSeconds);
        if (engineSeconds <= 0 || plainSeconds <= 0) state.SkipWithError("the bytes did not all arrive");
        engine += engineSeconds;
        plain += plainSeconds;
        ++runs;
    }
    void report(benchmark::State& state) const {
        if (runs == 0) return;
        state.counters["engine_ms"] = engine / runs * 1e3;
        state.counters["plain_write_ms"] = plain / runs * 1e3;
        state.counters["ratio"] = plain > 0 ? engine / plain : 0.0;
    }
};

void BM_MegabyteOverSerial(benchmark::State& state) {
    const std::string data = megabyte();
    Times times;
    for (auto _ : state) {
        Sandbox box;
        test_peers::Pty line;
        LineCounter counter(line);
        box.ports.map("COM2", line.slavePath());
        box.site("[Shop]\r\nPort=COM2\r\nBaud Rate=57600\r\nData Format=8N1\r\n");
        box.jobFile(9, "m.ezt", data);

        // The plain write: the same bytes to the same kind of line.
        const int fd = ::open(line.slavePath().c_str(), O_WRONLY | O_NOCTTY);
        const auto plainBegin = Clock::now();
        for (std::size_t done = 0; done < data.size();) {
            const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        const double plain = seconds(plainBegin, counter.waitTotal(data.size(), std::chrono::seconds(30)));
        ::close(fd);

        Engine engine(box);
        const std::size_t before = counter.count();
        const auto begin = Clock::now();
        engine.submit("9 \"A\" \"Shop\" \"1\" 0 0 0 0");
        // The preamble of 20 zero bytes goes first.
        times.add(state, seconds(begin, counter.waitTotal(before + 20 + data.size(), std::chrono::seconds(30))), plain);
    }
    times.report(state);
}
BENCHMARK(BM_MegabyteOverSerial)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MegabyteOverTcp(benchmark::State& state) {
    const std::string data = megabyte();
    Times times;
    for (auto _ : state) {
        Sandbox box;
        TcpCounter sign;
        box.site("[Net]\r\nTCPIP=1\r\nIPPort=" + std::to_string(sign.port()) + "\r\n");
        box.jobFile(9, "m.ezt", data);

        const auto plainBegin = Clock::now();
        const int fd = test_support::connectLoopback(sign.port());
        if (fd >= 0) test_support::sendAll(fd, data);
        const double plain = seconds(plainBegin, sign.waitTotal(data.size(), std::chrono::seconds(30)));
        ::close(fd);

        Engine engine(box);
        const std::size_t before = sign.count();
        const auto begin = Clock::now();
        engine.submit("9 \"A\" \"Net\" \"127.0.0.1\" 0 0 0 0");
        times.add(state, seconds(begin, sign.waitTotal(before + data.size(), std::chrono::seconds(30))), plain);
    }
    times.report(state);
}
BENCHMARK(BM_MegabyteOverTcp)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexil::txhub::bench

BENCHMARK_MAIN();
