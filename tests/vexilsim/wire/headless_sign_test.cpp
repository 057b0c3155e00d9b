// HeadlessSign on virtual time: the sign that sleeps through its quiet
// frames shows, whenever it is read, what a sign ticked every 10 ms shows
// at that moment (dots and frame count alike), also across a replace that
// comes in the middle of a hold and a display switch.
#include "vexilsim/core/headless_sign.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/virtual_loop.h"
#include "tests/support/files.h"
#include "tests/vexilsim/sim_test_support.h"
#include "vexilsim/render/dot_dump.h"

namespace vexil::sim {
namespace {

using test::textPacket;

/// The same sign ticked by hand, one frame at a time.
class TickedSign {
public:
    TickedSign(const DisplayConfig& config, const vexil::Clock& clock, const std::filesystem::path& ini)
        : core_(config, vexil::ProfileFile(ini)) {
        core_.setClock(&clock);
        core_.applySizing(config, 0, ScreenRoom{1 << 30, 1 << 30}, false);
    }
    void runTo(std::uint64_t frames) {
        while (core_.renderer()->frameCount() < frames) core_.renderer()->tick();
    }
    std::string dots() { return dumpDots(core_.renderer()->frameBuffer(), core_.renderer()->frameCount()); }
    SimulatorCore& core() { return core_; }

private:
    SimulatorCore core_;
};

struct Case {
    const char* name;
    std::string first;
    std::string second;
};

TEST(HeadlessSign, ReadAnyTimeItShowsWhatATickedSignShows) {
    const Case cases[] = {
        {"nothing, then a held page", "",
         textPacket('A', "\x1B"
                         "0b\x1C"
                         "1HELD")},
        {"held page, then flashing text",
         textPacket('A', "\x1B"
                         "0b\x1C"
                         "1HELD"),
         textPacket('A', "\x1B"
                         "0b\x1C"
                         "2\x07"
                         "1ON\x07"
                         "0 OFF")},
        {"modes in turn, then a hold",
         textPacket('A', "\x1B"
                         "0e\x1C"
                         "1ONE\x1B"
                         "0c\x1C"
                         "2TWO"),
         textPacket('A', "\x1B"
                         "0b\x1C"
                         "3NEXT")},
    };
    for (const Case& c : cases) {
        test_support::TempDir dir("vexilsim-headless");
        VirtualClock clock;
        VirtualLoop loop(clock);
        const DisplayConfig config = defaultDisplayConfig();
        const TickMs start = clock.ticks();
        HeadlessSign sign(loop, config, 0, vexil::ProfileFile(dir / "a.ini"), &clock);
        TickedSign ticked(config, clock, dir / "b.ini");
        sign.core().replace(c.first);
        ticked.core().replace(c.first);
        // Read at odd moments, inside holds and between frames.
        int reads = 0;
        for (TickMs at = 5; at < 4000; at += 37 + (at % 7) * 20) {
            if (at > 1500 && reads >= 0) {
                sign.core().replace(c.second);
                ticked.core().replace(c.second);
                reads = -1;
            }
            loop.waitUntil(start + at);
            const std::uint64_t frames = (clock.ticks() - start) / kHeadlessFrameMs;
            ticked.runTo(frames);
            ASSERT_EQ(sign.dots(), ticked.dots()) << c.name << " at " << at << " ms";
            if (reads >= 0) ++reads;
        }
        // A display switch: the new sign starts at its first frame at once.
        const std::string other = "Other,80,16,3,3FFF,3FF,77";
        sign.core().handleCopyData(330, other, {1 << 30, 1 << 30});
        loop.waitUntil(clock.ticks() + 25);
        EXPECT_EQ(sign.frames(), 2u) << c.name;
    }
}

}  // namespace
}  // namespace vexil::sim
