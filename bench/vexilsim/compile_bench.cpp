// The simulator's text compiler on long texts: the time of one payload of
// 1, 4 and 16 MiB of text, and the time per byte, which stays flat when the
// compile is linear in the text's length.
#include <string>

#include <benchmark/benchmark.h>

#include "vexilsim/model/sign_display.h"

namespace vexil::sim {
namespace {

std::string textPayload(std::size_t bytes) {
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes) text += "LONG TEXT ";
    return std::string("\x01Z00\x02"
                       "AA") +
           text + "\x04";
}

void BM_CompileLongText(benchmark::State& state) {
    const std::string payload = textPayload(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        SignDisplay signs;
        signs.parsePayload(payload);
        benchmark::DoNotOptimize(signs);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(payload.size()));
}

BENCHMARK(BM_CompileLongText)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vexil::sim

BENCHMARK_MAIN();
