// Sending 1 MiB of job data through TcpClient (non-blocking socket, waits on
// the event loop) and through a plain blocking send() loop, each to a
// loopback sink that reads and drops everything. BM_TcpClientBesidePlainSend
// times both in turn in one run and prints the ratio of their medians, the
// client's overhead; the other two give each rate on its own.
// BM_FileSendBesidePlainSend sends 10 MiB of a file from its pages
// (sendFileBytes) beside a plain send() of the same bytes from memory, in
// turn; besides the wall-clock ratio it gives the ratio of the sending
// thread's processor time (user and system), which the machine's load
// touches far less.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_stats.h"
#include "bench/discard_sink.h"
#include "platform/poll_loop.h"
#include "ports/tcp/tcp_client.h"
#include "tests/support/loopback_socket.h"

namespace {

constexpr std::size_t kPayload = 1u << 20;

using vexil::bench::DiscardSink;

std::string payload() {
    std::string text(kPayload, ' ');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 26);
    return text;
}

void BM_TcpClientSendText(benchmark::State& state) {
    DiscardSink sink;
    const std::string text = payload();
    vexil::PollLoop loop;
    vexil::ports::TcpClient client("127.0.0.1", loop);
    client.create();
    client.setPort(sink.port());
    if (!client.sendText("")) {
        state.SkipWithError("cannot connect");
        return;
    }
    for (auto _ : state)
        if (!client.sendText(text)) state.SkipWithError("send failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload));
    client.close();
}
BENCHMARK(BM_TcpClientSendText)->Unit(benchmark::kMillisecond);

void BM_PlainSend(benchmark::State& state) {
    DiscardSink sink;
    const std::string text = payload();
    const int fd = vexil::test_support::connectLoopback(sink.port());
    if (fd < 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    for (auto _ : state)
        if (!vexil::test_support::sendAll(fd, text)) state.SkipWithError("send failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload));
    ::close(fd);
}
BENCHMARK(BM_PlainSend)->Unit(benchmark::kMillisecond);

// Each iteration sends the payload once through the client and once through
// the plain socket, the order swapped every other time, so that both meet the
// same load of the machine. `ratio` is the client's median over the plain
// send's median.
void BM_TcpClientBesidePlainSend(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    DiscardSink sink;
    const std::string text = payload();
    vexil::PollLoop loop;
    vexil::ports::TcpClient client("127.0.0.1", loop);
    client.create();
    client.setPort(sink.port());
    const int fd = vexil::test_support::connectLoopback(sink.port());
    if (fd < 0 || !client.sendText("")) {
        state.SkipWithError("cannot connect");
        if (fd >= 0) ::close(fd);
        return;
    }
    std::vector<double> clientTimes;
    std::vector<double> plainTimes;
    const auto timeClient = [&] {
        const auto begin = Clock::now();
        const bool ok = client.sendText(text);
        clientTimes.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
        return ok;
    };
    const auto timePlain = [&] {
        const auto begin = Clock::now();
        const bool ok = vexil::test_support::sendAll(fd, text);
        plainTimes.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
        return ok;
    };
    for (auto _ : state) {
        const bool clientFirst = clientTimes.size() % 2 == 0;
        const bool ok = clientFirst ? timeClient() && timePlain() : timePlain() && timeClient();
        if (!ok) {
            state.SkipWithError("send failed");
            break;
        }
    }
    const double clientMedian = vexil::bench::median(clientTimes);
    const double plainMedian = vexil::bench::median(plainTimes);
    state.counters["client_ms"] = clientMedian * 1e3;
    state.counters["plain_send_ms"] = plainMedian * 1e3;
    state.counters["ratio"] = plainMedian > 0 ? clientMedian / plainMedian : 0.0;
    client.close();
    ::close(fd);
}
BENCHMARK(BM_TcpClientBesidePlainSend)->Iterations(3000)->Unit(benchmark::kMillisecond);

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_FileSendBesidePlainSend(benchmark::State& state) {
    DiscardSink sink;
    std::string text;
    const std::string one = payload();
    for (int i = 0; i < 10; ++i) text += one;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tcp_send_bench." + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary) << text;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::filesystem::remove(path);
    vexil::PollLoop loop;
    vexil::ports::TcpClient client("127.0.0.1", loop);
    client.create();
    client.setPort(sink.port());
    const int fd = vexil::test_support::connectLoopback(sink.port());
    if (file < 0 || fd < 0 || !client.sendText("")) {
        state.SkipWithError("cannot connect");
        if (fd >= 0) ::close(fd);
        if (file >= 0) ::close(file);
        return;
    }
    bool ok = true;
    std::vector<double> cpuRatios, wallRatios;
    for (auto _ : state) {
        double fileCpu = 0, plainCpu = 0;
        const auto r = vexil::bench::pairedRatio(
            1,
            [&] {
                const double c = threadCpuSeconds();
                ok = client.sendFileBytes(text, file, 0) && ok;
                fileCpu = threadCpuSeconds() - c;
            },
            [&] {
                const double c = threadCpuSeconds();
                ok = vexil::test_support::sendAll(fd, text) && ok;
                plainCpu = threadCpuSeconds() - c;
            });
        if (!ok) {
            state.SkipWithError("send failed");
            break;
        }
        state.SetIterationTime(r.subjectSeconds);
        wallRatios.push_back(r.median);
        if (plainCpu > 0) cpuRatios.push_back(fileCpu / plainCpu);
    }
    state.counters["ratio"] = vexil::bench::median(wallRatios);
    state.counters["cpu_ratio"] = vexil::bench::median(cpuRatios);
    if (!cpuRatios.empty()) {
        state.counters["cpu_low"] = *std::min_element(cpuRatios.begin(), cpuRatios.end());
        state.counters["cpu_high"] = *std::max_element(cpuRatios.begin(), cpuRatios.end());
    }
    client.close();
    ::close(fd);
    ::close(file);
}
BENCHMARK(BM_FileSendBesidePlainSend)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
