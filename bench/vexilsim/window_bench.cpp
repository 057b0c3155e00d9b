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
//
// BM_SixteenMegabyteTextHandOver: a 16 MiB text (a held page in green)
// sent as a replace (code 586) to the window's message port from another
// thread, the window showing a red held page before: `reply_ms` from the
// send to the sender's answer, `first_frame_ms` from the send to the first
// paint of the new page, `peak_of_text` the growth of the peak resident size
// over the resident size before the send, over the text's size (each
// repetition starts with what the earlier ones freed given back, so each
// counts the pages its hand-over touches). The port hands the window its
// data as the program's port does. Beside it
// `plain_reply_ms`: the same payload to a port of this process that answers
// at once, the floor of the hand-over itself.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "bench_payloads.h"
#include "platform/message_port.h"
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

/// A field of /proc/self/status in bytes (given there in kB).
std::size_t statusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1)) * 1024;
    return 0;
}

/// Notes the first paint at which the window's screen copy holds a pixel of
/// `colour`.
class FirstPaintOf final : public QObject {
public:
    FirstPaintOf(SimulatorWindow& window, Rgb32 colour) : window_(window), colour_(colour) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen && window_.core().screen()) {
            window_.core().screen()->read([&](const Rgb32* pixels, int width, int height) {
                seen =
                    std::find(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                              colour_) != pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
            });
            if (seen) at = std::chrono::steady_clock::now();
        }
        return QObject::eventFilter(watched, event);
    }
    bool seen = false;
    std::chrono::steady_clock::time_point at;

private:
    SimulatorWindow& window_;
    Rgb32 colour_;
};

void BM_SixteenMegabyteTextHandOver(benchmark::State& state) {
    app();
    vexil::ProfileFile settings{environment().root / "vexilsim.ini"};
    SimulatorWindow::Startup startup;
    startup.display = defaultDisplayConfig();
    const std::string text = "\x1B"
                             "0b\x1C"
                             "2" +
                             std::string(std::size_t{16} << 20, 'M');
    const std::string payload = signproto::writePacket(signproto::Notation::Raw, 'Z', "00", {"AA" + text});
    for (auto _ : state) {
        vexil::QtEventLoop loop;
        SimulatorWindow window(loop, settings, startup);
        const std::string className = "vexilsim-bench-" + std::to_string(::getpid());
        auto port = vexil::MessagePort::registerClass(
            className, loop, [&window](vexil::PortMessage& m) { return window.handleMessage(std::move(m)); });
        if (!port) {
            state.SkipWithError("the message port did not register");
            return;
        }
        FirstPaintOf green(window, 0xFF00FF00u);
        window.installEventFilter(&green);
        window.show();
        vexil::PortMessage held;
        held.dwData = 586;
        held.data = heldPage();
        window.handleMessage(held);
        runFor(std::chrono::milliseconds(300));

        // Memory freed by an earlier repetition goes back to the system, so
        // that every repetition's peak counts the pages the hand-over touches.
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak from here on
        const std::size_t before = statusBytes("VmRSS");
        const auto sent = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point answered;
        std::int64_t reply = 0;
        std::thread sender([&] {
            reply = vexil::sendCopyData(className, 0, 586, payload);
            answered = std::chrono::steady_clock::now();
        });
        const auto limit = sent + std::chrono::seconds(20);
        while (!green.seen && std::chrono::steady_clock::now() < limit) runFor(std::chrono::milliseconds(1));
        sender.join();
        const std::size_t peak = statusBytes("VmHWM");
        window.removeEventFilter(&green);
        if (reply != 1 || !green.seen) {
            state.SkipWithError("no answer or no frame of the new text");
            return;
        }
        auto plainPort =
            vexil::MessagePort::registerClass(className + "-plain", loop, [](const vexil::PortMessage&) { return 1; });
        const auto plainSent = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point plainAnswered;
        std::thread plainSender([&] {
            vexil::sendCopyData(className + "-plain", 0, 586, payload);
            plainAnswered = std::chrono::steady_clock::now();
        });
        while (plainAnswered == std::chrono::steady_clock::time_point{} &&
               std::chrono::steady_clock::now() < plainSent + std::chrono::seconds(20))
            runFor(std::chrono::milliseconds(1));
        plainSender.join();
        state.counters["plain_reply_ms"] = std::chrono::duration<double>(plainAnswered - plainSent).count() * 1e3;

        const double replySeconds = std::chrono::duration<double>(answered - sent).count();
        const double frameSeconds = std::chrono::duration<double>(green.at - sent).count();
        state.SetIterationTime(frameSeconds);
        state.counters["reply_ms"] = replySeconds * 1e3;
        state.counters["first_frame_ms"] = frameSeconds * 1e3;
        state.counters["peak_growth_mb"] = static_cast<double>(peak - std::min(peak, before)) / 1e6;
        state.counters["peak_of_text"] =
            static_cast<double>(peak - std::min(peak, before)) / static_cast<double>(text.size());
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

BENCHMARK(BM_SixteenMegabyteTextHandOver)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexil::sim::bench

BENCHMARK_MAIN();
