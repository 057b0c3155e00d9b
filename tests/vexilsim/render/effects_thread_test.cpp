// The effects thread and the pause handshake of a replace: with a counting
// stepper, and with a real renderer whose text is replaced while it runs.
// Real time is involved, so every wait has a generous limit.
#include "vexilsim/render/effects_thread.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace vexil::sim::testing {
namespace {

using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

struct CountingStepper final : FrameStepper {
    std::atomic<int> ticks{0};
    std::atomic<int> resets{0};
    void stepFrame() override { ++ticks; }
    void resetForReplace() override {
        std::this_thread::sleep_for(20ms);  // a slow reset: pause() must wait for it
        ++resets;
    }
};

TEST(EffectsThread, TicksPausesResumesAndStops) {
    CountingStepper stepper;
    {
        EffectsThread thread(stepper);
        ASSERT_TRUE(eventually([&] { return stepper.ticks > 3; }));
        thread.pause();
        EXPECT_EQ(stepper.resets, 1);  // the reset is done when pause() returns
        EXPECT_TRUE(thread.paused());
        const int frozen = stepper.ticks;
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(stepper.ticks, frozen);
        thread.pause();  // already paused: returns at once
        EXPECT_EQ(stepper.resets, 1);
        thread.resume();
        ASSERT_TRUE(eventually([&] { return stepper.ticks > frozen + 3; }));
        EXPECT_FALSE(thread.paused());
        EXPECT_GT(thread.cpuTimeNs(), 0u);
        thread.pause();
    }  // destroyed while paused: stops without a resume
    SUCCEED();
}

TEST(Renderer, ReplaceWhileTheThreadRuns) {
    SignDisplay signs;
    signs.parsePayload(textPacket("\x1B"
                                  "0b\x1C"
                                  "1OLD"));
    vexil::VirtualClock clock;
    RendererOptions o;
    o.zoom = 0;
    o.clock = &clock;
    o.seed = 7;
    ScreenCopy copy(120, 24);
    o.target = &copy;
    Renderer r(signs, o);
    EXPECT_EQ(r.screenWidth(), 120);
    const Rgb32 red = r.frameBuffer().normalTable()[11];
    const Rgb32 green = r.frameBuffer().normalTable()[12];
    auto shows = [&](Rgb32 c) {
        bool found = false;
        copy.read([&](const Rgb32* p, int w, int h) {
            for (int i = 0; i < w * h && !found; ++i) found = p[i] == c;
        });
        return found;
    };
    r.start();
    ASSERT_TRUE(eventually([&] { return shows(red); }));

    r.pauseForReplace();
    EXPECT_TRUE(r.paused());
    for (auto d : r.frameBuffer().dots().dots()) ASSERT_EQ(d, kDotOff);
    EXPECT_FALSE(shows(red));  // the whole display was presented off
    signs.clearAll();
    signs.parsePayload(textPacket("\x1B"
                                  "0b\x1C"
                                  "2NEW"));
    r.resumeAfterReplace();
    EXPECT_TRUE(eventually([&] { return shows(green); }));
    r.stop();
    EXPECT_FALSE(r.running());
}

TEST(Renderer, PauseWithoutTheThreadResetsAndHoldsTicks) {
    Sim s(textPacket("\x1B"
                     "0b\x1C"
                     "1OLD"));
    s.tick(3);
    s.renderer().pauseForReplace();
    EXPECT_TRUE(s.renderer().paused());
    EXPECT_EQ(s.rows().find('1'), std::string::npos);
    s.signs().clearAll();
    s.signs().parsePayload(textPacket("\x1B"
                                      "0b\x1C"
                                      "2NEW"));
    const auto frames = s.renderer().frameCount();
    s.tick(5);
    EXPECT_EQ(s.renderer().frameCount(), frames);
    s.renderer().resumeAfterReplace();
    s.tick();
    EXPECT_EQ(s.renderer().currentMode(), 1);
    EXPECT_NE(s.rows().find('2'), std::string::npos);  // the new text from its start
}

}  // namespace
}  // namespace vexil::sim::testing
