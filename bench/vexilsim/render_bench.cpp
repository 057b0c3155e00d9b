// The renderer's frame budget: one tick (step plus present into the screen
// image, and with a ScreenCopy as the window's copy) for the default
// display at zoom 5 and a 640 x 480 display at zoom 1, reported as a share
// of the sign's 10 ms frame; and the effects thread's processor share over
// 10 seconds of the default display playing automatic mode.
#include <chrono>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench_payloads.h"
#include "platform/clock.h"
#include "signproto/packet_writer.h"
#include "vexilsim/model/sign_display.h"
#include "vexilsim/render/renderer.h"
#include "vexilsim/render/screen_copy.h"

namespace vexil::sim {
namespace {

constexpr double kFrameSeconds = 0.010;

DisplayConfig displayOf(int columns, int rows) {
    DisplayConfig d = defaultDisplayConfig();
    d.columns = columns;
    d.rows = rows;
    d.modeMask = 0x7FFF;
    return d;
}

void tickBench(benchmark::State& state, DisplayConfig config, int zoom, bool withCopy) {
    SignDisplay signs(config);
    signs.parsePayload(bench::demonstration());
    vexil::VirtualClock clock;
    RendererOptions o;
    o.zoom = zoom;
    o.clock = &clock;
    o.seed = 42;
    std::unique_ptr<ScreenCopy> copy;
    {
        Renderer probe(signs, o);
        if (withCopy) copy = std::make_unique<ScreenCopy>(probe.screenWidth(), probe.screenHeight());
    }
    o.target = copy.get();
    Renderer r(signs, o);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) r.tick();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["frame_share"] =
        spent.count() / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)) / kFrameSeconds;
}

void BM_TickDefaultZoom5(benchmark::State& state) { tickBench(state, defaultDisplayConfig(), 5, false); }
void BM_TickDefaultZoom5WithCopy(benchmark::State& state) { tickBench(state, defaultDisplayConfig(), 5, true); }
void BM_Tick640x480Zoom1(benchmark::State& state) { tickBench(state, displayOf(640, 480), 1, false); }
void BM_Tick640x480Zoom1WithCopy(benchmark::State& state) { tickBench(state, displayOf(640, 480), 1, true); }

BENCHMARK(BM_TickDefaultZoom5);
BENCHMARK(BM_TickDefaultZoom5WithCopy);
BENCHMARK(BM_Tick640x480Zoom1);
BENCHMARK(BM_Tick640x480Zoom1WithCopy);

// Wall time, not iterations: 10 seconds of the real thread with its 10 ms
// waits; the counter is processor time / wall time of that thread.
void BM_EffectsThreadCpuShare(benchmark::State& state) {
    SignDisplay signs;
    signs.parsePayload(bench::demonstration());
    RendererOptions o;
    o.zoom = 5;
    o.seed = 42;
    ScreenCopy copy(120 * 6, 24 * 6);
    o.target = &copy;
    double share = 0;
    for (auto _ : state) {
        Renderer r(signs, o);
        const auto start = std::chrono::steady_clock::now();
        r.start();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const std::uint64_t cpu = r.threadCpuTimeNs();
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        r.stop();
        share = static_cast<double>(cpu) * 1e-9 / wall.count();
    }
    state.counters["cpu_share"] = share;
}

BENCHMARK(BM_EffectsThreadCpuShare)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace vexil::sim

BENCHMARK_MAIN();
