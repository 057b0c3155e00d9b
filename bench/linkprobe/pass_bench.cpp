// One 255-address pass of the network tester, as `linkprobe --headless`
// runs it (the tester on a poll loop, from Start to the pass's report),
// beside a plain write of the same bytes, the two timed in turn in one run:
//  - BM_TcpPassBesidePlainSend: the pass to a loopback sink (connect, 255
//    messages, close) beside a plain blocking connect, one send of the
//    pass's bytes and close.
//  - BM_PtyPassBesidePlainWrite: the pass to a pseudo-terminal named COM1
//    (open, set the line, 255 messages, close) beside what dd does: open the
//    device, one write of the same bytes, close.
// Counters: `ratio` (the median of the per-round ratios), `low` and `high`
// (their spread).
#include <atomic>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_stats.h"
#include "bench/discard_sink.h"
#include "linkprobe/core/test_message.h"
#include "linkprobe/core/tester.h"
#include "platform/poll_loop.h"
#include "tests/support/device_map.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/pty_pair.h"

namespace {

using namespace vexil::probe;

constexpr int kRounds = 200;

// Runs one pass per call and stops the tester when it has gone out.
class OnePass final : public TesterHost {
public:
    OnePass(vexil::PollLoop& loop, Setup setup) : loop_(loop), setup_(std::move(setup)), tester_(loop, *this) {}
    bool run() {
        failed_ = false;
        tester_.start();
        loop_.run();
        return !failed_;
    }
    Setup setup() override { return setup_; }
    void setCaption(std::string_view) override {}
    void setStatus(std::string_view) override {}
    void showMessage(const Message&) override {
        failed_ = true;
        tester_.close();
        loop_.quit(1);
    }
    void passSent(const PassReport&) override {
        tester_.close();
        loop_.quit(0);
    }

private:
    vexil::PollLoop& loop_;
    Setup setup_;
    Tester tester_;
    bool failed_ = false;
};

// The bytes of the first pass (pass number "").
std::string passBytes() {
    std::string bytes;
    for (int a = kFirstAddress; a <= kLastAddress; ++a) bytes += testMessageBytes(a, "");
    return bytes;
}

void report(benchmark::State& state, const vexil::bench::PairedRatio& r) {
    state.counters["ratio"] = r.median;
    state.counters["low"] = r.low;
    state.counters["high"] = r.high;
    state.counters["pass_us"] = r.subjectSeconds * 1e6;
    state.counters["plain_us"] = r.referenceSeconds * 1e6;
}

void BM_TcpPassBesidePlainSend(benchmark::State& state) {
    vexil::bench::DiscardSink sink;
    vexil::PollLoop loop;
    Setup setup;
    setup.mode = Mode::Tcp;
    setup.host = "127.0.0.1";
    setup.portText = std::to_string(sink.port());
    OnePass pass(loop, setup);
    const std::string bytes = passBytes();
    bool ok = true;
    for (auto _ : state) {
        report(state, vexil::bench::pairedRatio(
                          kRounds, [&] { ok = pass.run() && ok; },
                          [&] {
                              const int fd = vexil::test_support::connectLoopback(sink.port());
                              ok = fd >= 0 && vexil::test_support::sendAll(fd, bytes) && ok;
                              ::close(fd);
                          }));
    }
    if (!ok) state.SkipWithError("a pass or a send failed");
}
BENCHMARK(BM_TcpPassBesidePlainSend)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PtyPassBesidePlainWrite(benchmark::State& state) {
    vexil::test_support::DeviceMap devices;
    vexil::test_support::PtyPair pty;
    devices.map("COM1", pty.slavePath());
    std::atomic<bool> done{false};
    std::thread drain([&] {
        char buf[1 << 14];
        while (!done) {
            if (::read(pty.master(), buf, sizeof buf) <= 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    vexil::PollLoop loop;
    Setup setup;
    setup.mode = Mode::Serial;
    setup.ports = {0};
    setup.settingsText = "115200,N,8,1";
    OnePass pass(loop, setup);
    const std::string bytes = passBytes();
    bool ok = true;
    for (auto _ : state) {
        report(state, vexil::bench::pairedRatio(
                          kRounds, [&] { ok = pass.run() && ok; },
                          [&] {
                              const int fd = ::open(pty.slavePath().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
                              std::size_t sent = 0;
                              while (fd >= 0 && sent < bytes.size()) {
                                  const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
                                  if (n <= 0) break;
                                  sent += static_cast<std::size_t>(n);
                              }
                              ok = sent == bytes.size() && ok;
                              ::close(fd);
                          }));
    }
    done = true;
    drain.join();
    if (!ok) state.SkipWithError("a pass or a write failed");
}
BENCHMARK(BM_PtyPassBesidePlainWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
