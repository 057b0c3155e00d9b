// The simulator's real window in this process, on Qt's offscreen platform,
// with its renderer on the effects thread, playing the demonstration:
//   - `effects_share_of_frame`: the effects thread's processor time per
//     frame over the sign's 10 ms frame;
//   - `modes_pace`: the frames the effects thread ran per second times
//     10 ms (1: the modes' own rate, a frame every 10 ms);
//   - `shown_per_s` and `changed_per_s`: the frames the window painted and
//     the frames in which the renderer presented a change, per second, and
//     `shown_of_changed`, their ratio (1: every change reached the screen).
// Each over a fixed number of frames, on the default display at zoom 5 and
// a 640 x 480 display at zoom 1.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "bench_payloads.h"
#include "platform/profile.h"
#include "platform/qt/qt_event_loop.h"
#include "vexilsim/ui/simulator_window.h"

namespace vexil::sim::bench {
namespace {

/// Counts the paint events of one widget.
class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
    std::uint64_t paints = 0;
};

/// The folders of the window's settings, and the offscreen platform with a
/// large screen, set up before the application is made.
struct Environment {
    Environment() {
        char pattern[] = "/tmp/vexilsim-window-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        std::filesystem::create_directories(root / "runtime");
        std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
        std::ofstream(root / "screen.json") << kLargeScreenJson;
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + (root / "screen.json").string()).c_str(), 1);
    }
    ~Environment() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
};

Environment& environment() {
    static Environment e;
    return e;
}

QApplication& app() {
    environment();
    static int argc = 1;
    static char name[] = "vexilsim_window_bench";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QApplication(argc, argv);
    return *instance;
}

void runFor(std::chrono::milliseconds time) {
    QEventLoop wait;
    QTimer::singleShot(time, &wait, &QEventLoop::quit);
    wait.exec();
}

void windowBench(benchmark::State& state, BenchDisplay display) {
    app();
    vexil::ProfileFile settings{environment().root / "vexilsim.ini"};
    SimulatorWindow::Startup startup;
    startup.display = defaultDisplayConfig();
    startup.display.columns = display.columns;
    startup.display.rows = display.rows;
    startup.zoom = display.zoom;
    for (auto _ : state) {
        vexil::QtEventLoop loop;
        SimulatorWindow window(loop, settings, startup);
        if (window.core().zoom() != display.zoom) {
            state.SkipWithError("the screen lowered the zoom");
            return;
        }
        PaintCounter counter;
        window.installEventFilter(&counter);
        window.show();
        vexil::PortMessage replace;
        replace.dwData = 586;
        replace.data = demonstration();
        window.handleMessage(replace);
        runFor(std::chrono::milliseconds(500));

        Renderer& r = *window.core().renderer();
        const auto begin = std::chrono::steady_clock::now();
        const std::uint64_t cpu0 = r.threadCpuTimeNs(), ticks0 = r.threadTicks(), changed0 = r.presentedFrames();
        const std::uint64_t paints0 = counter.paints;
        runFor(std::chrono::milliseconds(10) * kMeasuredFrames);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        const double cpu = static_cast<double>(r.threadCpuTimeNs() - cpu0) * 1e-9;
        const double ticks = static_cast<double>(r.threadTicks() - ticks0);
        const double changed = static_cast<double>(r.presentedFrames() - changed0);
        const double shown = static_cast<double>(counter.paints - paints0);
        window.removeEventFilter(&counter);
        // Not closed: closing ends the application's loop. The window
        // stops its renderer when it goes.

        state.SetIterationTime(wall);
        state.counters["effects_share_of_frame"] = ticks > 0 ? cpu / ticks / 0.010 : 0.0;
        state.counters["ticks_per_s"] = ticks / wall;
        state.counters["modes_pace"] = ticks / wall * 0.010;
        state.counters["changed_per_s"] = changed / wall;
        state.counters["shown_per_s"] = shown / wall;
        state.counters["shown_of_changed"] = changed > 0 ? shown / changed : 0.0;
    }
}

void BM_WindowPlayingDefault(benchmark::State& s) { windowBench(s, kDefaultDisplay); }
void BM_WindowPlaying640x480(benchmark::State& s) { windowBench(s, kLargeDisplay); }

BENCHMARK(BM_WindowPlayingDefault)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_WindowPlaying640x480)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vexil::sim::bench

BENCHMARK_MAIN();
