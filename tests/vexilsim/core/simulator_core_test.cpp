// SimulatorCore: sizing and the three copy-data codes, on the real sign
// model and renderer; the threaded case runs the real effects thread.
#include "vexilsim/core/simulator_core.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "tests/support/files.h"
#include "tests/vexilsim/sim_test_support.h"
#include "vexilsim/core/resource_ids.h"
#include "vexilsim/model/display_catalogue.h"

namespace vexil::sim {
namespace {

using test::stringPacket;
using test::textPacket;
using test_support::TempDir;

constexpr ScreenRoom kRoom{1024, 768};

class SimulatorCoreTest : public ::testing::Test {
protected:
    TempDir dir;
    vexil::ProfileFile settings{dir / "vexilsim.ini"};
};

TEST_F(SimulatorCoreTest, SizingFitsTheZoomAndWritesIt) {
    SimulatorCore core(defaultDisplayConfig(), settings);
    core.applySizing(defaultDisplayConfig(), 5, kRoom, false);
    EXPECT_EQ(core.zoom(), 5);
    EXPECT_FALSE(core.cannotGrow());
    EXPECT_EQ(core.clientWidth(), 720);
    EXPECT_EQ(core.clientHeight(), 144);
    ASSERT_NE(core.screen(), nullptr);
    EXPECT_EQ(core.screen()->width(), 720);  // 120 columns are already a multiple of 8
    EXPECT_EQ(settings.getString(kSettingsSection, kKeyZoom), "5");

    const DisplayConfig big{"Big", 640, 480, 3, 0x3FFF, 0x3FF, 0x77};
    core.applySizing(big, 5, kRoom, false);
    EXPECT_EQ(core.zoom(), 0);
    EXPECT_TRUE(core.cannotGrow());
    EXPECT_EQ(settings.getString(kSettingsSection, kKeyZoom), "0");
}

TEST_F(SimulatorCoreTest, ReplaceClearsTheStoresAndAddKeepsThem) {
    SimulatorCore core(defaultDisplayConfig(), settings);
    core.applySizing(defaultDisplayConfig(), 5, kRoom, false);

    EXPECT_EQ(core.handleCopyData(586, textPacket('A', "FIRST") + textPacket('B', "SECOND"), kRoom), 1);
    EXPECT_EQ(core.display().textLabels(), (std::vector<std::uint8_t>{'B', 'A'}));

    EXPECT_EQ(core.handleCopyData(842, stringPacket('1', "STRING"), kRoom), 1);
    EXPECT_NE(core.display().stringFile('1'), nullptr);
    EXPECT_EQ(core.display().textLabels().size(), 2u);  // added, nothing cleared

    EXPECT_EQ(core.handleCopyData(586, textPacket('C', "THIRD"), kRoom), 1);
    EXPECT_EQ(core.display().textLabels(), (std::vector<std::uint8_t>{'C'}));
    EXPECT_EQ(core.display().stringFile('1'), nullptr);  // the replace cleared the string too

    // An empty replace (a job without message files) clears the display.
    EXPECT_EQ(core.handleCopyData(586, "", kRoom), 1);
    EXPECT_TRUE(core.display().textLabels().empty());
}

TEST_F(SimulatorCoreTest, SwitchDisplayKeepsTheZoomAndRecompilesTheStores) {
    SimulatorCore core(defaultDisplayConfig(), settings);
    core.applySizing(defaultDisplayConfig(), 3, kRoom, false);
    core.replace(textPacket('A', "HELLO"));

    const std::string text = std::string("Test,96,16,1,3FFF,3FF,77") + '\0';
    EXPECT_EQ(core.handleCopyData(330, text, kRoom), 1);
    EXPECT_EQ(core.config(), (DisplayConfig{"Test", 96, 16, 1, 0x3FFF, 0x3FF, 0x77}));
    EXPECT_EQ(core.zoom(), 3);
    EXPECT_EQ(core.clientWidth(), 96 * 4);
    EXPECT_EQ(core.clientHeight(), 16 * 4);
    EXPECT_EQ(core.display().textLabels(), (std::vector<std::uint8_t>{'A'}));  // kept across the switch

    // Texts that name no display, or one that cannot be shown, change nothing
    // and are still answered TRUE.
    for (const std::string& bad : {std::string("garbage"), std::string("Wide,0,16,1,0,0,0"),
                                   std::string("Colours,96,16,12,0,0,0"), std::string()}) {
        EXPECT_EQ(core.handleCopyData(330, bad, kRoom), 1) << bad;
        EXPECT_EQ(core.config().name, "Test") << bad;
    }
}

// The clock format is the core's: it reaches the renderer that runs and
// every renderer a sizing makes, threaded or not.
TEST_F(SimulatorCoreTest, TheClockFormatGoesToEveryRendererItMakes) {
    SimulatorCore core(defaultDisplayConfig(), settings);
    core.setTwentyFourHourClock(true);  // before the first renderer
    core.applySizing(defaultDisplayConfig(), 2, kRoom, false);
    EXPECT_TRUE(core.renderer()->twentyFourHourClock());
    core.setTwentyFourHourClock(false);
    EXPECT_FALSE(core.renderer()->twentyFourHourClock());

    core.setTwentyFourHourClock(true);
    core.applySizing(defaultDisplayConfig(), 3, kRoom, false);
    EXPECT_TRUE(core.renderer()->twentyFourHourClock());
    core.applySizing(defaultDisplayConfig(), 3, kRoom, true);
    EXPECT_TRUE(core.renderer()->twentyFourHourClock());
    core.setTwentyFourHourClock(false);  // while its effects thread plays
    EXPECT_FALSE(core.renderer()->twentyFourHourClock());
}

TEST_F(SimulatorCoreTest, OtherCodesAreNotHandled) {
    SimulatorCore core(defaultDisplayConfig(), settings);
    core.applySizing(defaultDisplayConfig(), 5, kRoom, false);
    EXPECT_EQ(core.handleCopyData(0, textPacket('A', "X"), kRoom), std::nullopt);
    EXPECT_EQ(core.handleCopyData(587, textPacket('A', "X"), kRoom), std::nullopt);
    EXPECT_TRUE(core.display().textLabels().empty());
}

TEST_F(SimulatorCoreTest, ThreadedReplaceRunsThePauseHandshakeAndPresents) {
    SimulatorCore core(defaultDisplayConfig(), settings);
    std::atomic<int> changes{0};
    core.setChangedCallback([&](const DotRect&) { ++changes; });
    core.applySizing(defaultDisplayConfig(), 1, kRoom, true);
    ASSERT_TRUE(core.renderer()->running());

    // Replace and add while the effects thread plays: a hold page of red text.
    for (int i = 0; i < 5; ++i) {
        core.replace(textPacket('A', "\x1b"
                                     "0b"
                                     "\x1c"
                                     "1HELLO"));
        core.add(stringPacket('1', "S"));
    }
    // The screen copy sees the page: some pixel turns red (generous limit).
    bool lit = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!lit && std::chrono::steady_clock::now() < end) {
        const auto pixels = core.screen()->pixels();
        for (Rgb32 p : pixels)
            if (((p >> 16) & 0xFF) > 0x80 && ((p >> 8) & 0xFF) < 0x40) lit = true;
        if (!lit) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(lit);
    EXPECT_GT(changes.load(), 0);
    core.stopRenderer();
    EXPECT_EQ(core.renderer(), nullptr);
}

}  // namespace
}  // namespace vexil::sim
