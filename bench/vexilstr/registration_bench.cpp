// One registration of the library in a registry file beside 1,000 and
// 16,000 other sections. The work must grow with the file, not with its
// square: after the runs the benchmark prints how much more one section
// cost in the large file than in the small one (about 1 when linear).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_stats.h"
#include "tests/support/files.h"
#include "vexilstr/registration.h"

namespace {

constexpr const char* kModule = "/opt/vexil/lib/libvexilstr.so";

/// Median seconds of one registration and unregistration, by sections beside.
std::map<long, double> g_seconds;

void RegisterBesideSections(benchmark::State& state) {
    const long others = state.range(0);
    vexil::test_support::TempDir dir;
    const auto reg = dir.path() / "registry.ini";
    {
        std::ofstream out(reg, std::ios::binary);
        for (long i = 0; i < others; ++i) out << "[CLSID\\{Other-" << i << "}\\InprocServer32]\r\n@=other.so\r\n\r\n";
    }
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!vexil::str::registerServer(reg, kModule) || !vexil::str::unregisterServer(reg, kModule))
            state.SkipWithError("registration failed");
        samples.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    g_seconds[others] = vexil::bench::median(samples);
    state.counters["sections"] = static_cast<double>(others);
}
BENCHMARK(RegisterBesideSections)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_seconds.count(1000) && g_seconds.count(16000) && g_seconds[1000] > 0)
        std::printf("cost per section, 16,000 beside 1,000: %.2f (1 is linear, 16 quadratic)\n",
                    (g_seconds[16000] / 16000.0) / (g_seconds[1000] / 1000.0));
    return 0;
}
