// Frames that change nothing shown (a page being held): a renderer that
// counts them in without stepping each one ends every stepped frame where
// one ticked frame by frame is, on screen, in its dots and in its counters;
// and the effects thread sleeps through them at the frames' own pace.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "render_fixture.h"
#include "vexilsim/render/effects_thread.h"

namespace vexil::sim::testing {
namespace {

using namespace std::chrono_literals;

struct Case {
    const char* name;
    std::string payload;
    DisplayConfig display;
    bool mostlyQuiet;  ///< more than half of the frames are skipped
};

TEST(QuietFrames, SkippingThemLeavesEveryFrameAsTickingWould) {
    const DisplayConfig divided = display("T,40,32,3,3FFF,23FF,77");
    const Case cases[] = {
        {"held page",
         textPacket("\x1B"
                    "0b\x1C"
                    "1HELD PAGE"),
         defaultDisplayConfig(), true},
        {"flashing text held",
         textPacket("\x1B"
                    "0b\x1C"
                    "1\x07"
                    "1ON\x07"
                    "0 OFF"),
         defaultDisplayConfig(), true},
        {"flash mode",
         textPacket("\x1B"
                    "0c\x1C"
                    "1FLASH"),
         defaultDisplayConfig(), true},
        {"transitions, then their holds",
         textPacket("\x1B"
                    "0e\x1C"
                    "1ONE\x1B"
                    "0i\x1C"
                    "2TWO\x1B"
                    "0n1\x1C"
                    "3THREE"),
         defaultDisplayConfig(), false},
        {"flashing outside the effect",
         textPacket("\x1B\"b\x1C"
                    "1\x07"
                    "1TOP\x1B&b\x15\x1C"
                    "2LOW"),
         divided, false},
    };
    for (const Case& c : cases) {
        Sim ticked(c.payload, c.display);
        Sim skipping(c.payload, c.display);
        std::uint64_t skipped = 0;
        while (skipping.renderer().frameCount() < 2000) {
            skipping.tick();
            const int n = skipping.renderer().quietFrames();
            skipping.renderer().skipQuietFrames(n);
            skipped += static_cast<std::uint64_t>(n);
            ticked.tick(n + 1);
            // The dump heads with the frame count.
            ASSERT_EQ(skipping.dots(), ticked.dots()) << c.name;
            ASSERT_EQ(skipping.screen().pixels(), ticked.screen().pixels())
                << c.name << " at frame " << ticked.renderer().frameCount();
            // The skipped frames presented nothing when ticked either.
            ASSERT_EQ(skipping.renderer().presentedFrames(), ticked.renderer().presentedFrames()) << c.name;
            ASSERT_EQ(skipping.renderer().pageCount(), ticked.renderer().pageCount()) << c.name;
        }
        EXPECT_GT(skipped, 0u) << c.name;
        if (c.mostlyQuiet) {
            EXPECT_GT(skipped, skipping.renderer().frameCount() / 2) << c.name;
        }
    }
}

TEST(QuietFrames, NoneWhilePausedOrBeforeTheFirstFrame) {
    Sim s(textPacket("\x1B"
                     "0b\x1C"
                     "1HELD"));
    EXPECT_EQ(s.renderer().quietFrames(), 0);
    s.tick();
    EXPECT_GT(s.renderer().quietFrames(), 0);
    s.renderer().pauseForReplace();
    EXPECT_EQ(s.renderer().quietFrames(), 0);
    const auto frames = s.renderer().frameCount();
    s.renderer().skipQuietFrames(10);
    EXPECT_EQ(s.renderer().frameCount(), frames);
}

/// Reports `quiet` quiet frames after every step.
struct QuietStepper final : FrameStepper {
    explicit QuietStepper(int frames) : quiet(frames) {}
    const int quiet;
    std::atomic<int> steps{0};
    std::atomic<int> skipped{0};
    std::atomic<int> resets{0};
    void stepFrame() override { ++steps; }
    void resetForReplace() override { ++resets; }
    int quietFramesAhead() override { return quiet; }
    void skipQuiet(int n) override { skipped += n; }
};

bool within20s(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
    return done();
}

TEST(QuietFrames, TheThreadSleepsThroughThemAtTheFramesPaceAndCountsThem) {
    QuietStepper stepper(4);
    EffectsThread thread(stepper);
    ASSERT_TRUE(within20s([&] { return stepper.steps >= 2; }));
    // No faster than one frame per 10 ms: 300 ms hold at most 30 frames, and
    // one batch of five may just have begun.
    const auto before = thread.ticks();
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(thread.ticks() - before, 35u);
    ASSERT_TRUE(within20s([&] { return stepper.steps >= 6; }));
    thread.pause();
    // Every step after the first came after its four quiet frames.
    const int steps = stepper.steps;
    EXPECT_GE(stepper.skipped, 4 * (steps - 1));
    EXPECT_LE(stepper.skipped, 4 * steps);
    EXPECT_EQ(thread.ticks(), static_cast<std::uint64_t>(steps + stepper.skipped));
    EXPECT_EQ(stepper.resets, 1);
}

TEST(QuietFrames, APauseInTheirWaitCountsInThoseWhoseTimeHasPassed) {
    // Ten seconds of quiet frames after the first step; the pause comes some
    // 40 ms into them.
    QuietStepper stepper(1000);
    EffectsThread thread(stepper);
    ASSERT_TRUE(within20s([&] { return stepper.steps >= 1; }));
    std::this_thread::sleep_for(40ms);
    thread.pause();
    EXPECT_EQ(stepper.steps, 1);
    EXPECT_GE(stepper.skipped, 3);
    EXPECT_LT(stepper.skipped, 1000);
    EXPECT_EQ(thread.ticks(), static_cast<std::uint64_t>(1 + stepper.skipped));
    EXPECT_EQ(stepper.resets, 1);
}

}  // namespace
}  // namespace vexil::sim::testing
