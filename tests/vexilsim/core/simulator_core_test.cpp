// SimulatorCore: sizing and the three copy-data codes, on the real sign
// model and renderer; the threaded case runs the real effects thread; large
// payloads read on the worker end as reading them in turn would.
#include "vexilsim/core/simulator_core.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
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

/// The posted ends of background reads, run when the test says so, as the
/// window's loop would run its queued calls.
class PostedCalls {
public:
    SimulatorCore::Post post() {
        return [this](std::function<void()> f) {
            std::lock_guard lock(lock_);
            calls_.push_back(std::move(f));
        };
    }
    /// Runs posted calls until `core` has nothing pending (at most 20 s).
    void drain(SimulatorCore& core) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (core.textsPending() && std::chrono::steady_clock::now() < limit) {
            std::function<void()> f;
            {
                std::lock_guard lock(lock_);
                if (!calls_.empty()) {
                    f = std::move(calls_.front());
                    calls_.pop_front();
                }
            }
            if (f) {
                f();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

private:
    std::mutex lock_;
    std::deque<std::function<void()>> calls_;
};

/// Every stored text file and string file of `core` equals `want`'s, in
/// the same play order, and so do the pictures' bytes and the display.
void expectSameStores(const SimulatorCore& core, const SimulatorCore& want, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(core.config(), want.config());
    ASSERT_EQ(core.display().textLabels(), want.display().textLabels());
    for (std::uint8_t label : want.display().textLabels())
        EXPECT_EQ(*core.display().textFile(label), *want.display().textFile(label)) << label;
    for (int label = 0; label < 256; ++label) {
        const auto a = core.display().stringFile(static_cast<std::uint8_t>(label));
        const auto b = want.display().stringFile(static_cast<std::uint8_t>(label));
        ASSERT_EQ(a == nullptr, b == nullptr) << label;
        if (a) {
            EXPECT_EQ(*a, *b) << label;
        }
    }
    EXPECT_EQ(core.display().pictureStoreBytes(), want.display().pictureStoreBytes());
}

TEST_F(SimulatorCoreTest, LargePayloadsReadInTheBackgroundEndAsReadingThemInTurn) {
    const std::string large(kBackgroundPayloadBytes, 'L');
    const std::string display96 = std::string("Test,96,16,1,3FFF,3FF,77") + '\0';
    struct Message {
        std::uint64_t code;
        std::string data;
    };
    struct Case {
        const char* name;
        std::vector<Message> messages;
    };
    const std::vector<Case> cases = {
        {"a replace right after a large add", {{842, textPacket('A', large)}, {586, textPacket('B', "SMALL")}}},
        {"an add right after a large replace",
         {{586, textPacket('A', large) + stringPacket('1', "S")}, {842, textPacket('C', "SMALL")}}},
        {"a display switch right after a large add",
         {{586, textPacket('Z', "OLD")}, {842, textPacket('A', large)}, {330, display96}}},
        {"replaces and adds queued behind a large add",
         {{842, textPacket('A', large)},
          {842, textPacket('B', "DROPPED BY THE REPLACE")},
          {586, textPacket('C', large)},
          {842, textPacket('A', "AFTER")},
          {842, stringPacket('2', "STRING")}}},
    };
    for (const Case& c : cases) {
        PostedCalls calls;
        SimulatorCore background(defaultDisplayConfig(), settings);
        background.applySizing(defaultDisplayConfig(), 0, kRoom, false);
        background.setBackgroundReading(calls.post());
        SimulatorCore inTurn(defaultDisplayConfig(), settings);
        inTurn.applySizing(defaultDisplayConfig(), 0, kRoom, false);
        // The same messages with their data taken rather than copied.
        PostedCalls takenCalls;
        SimulatorCore taken(defaultDisplayConfig(), settings);
        taken.applySizing(defaultDisplayConfig(), 0, kRoom, false);
        taken.setBackgroundReading(takenCalls.post());
        for (const Message& m : c.messages) {
            EXPECT_EQ(background.handleCopyData(m.code, m.data, kRoom), 1) << c.name;
            EXPECT_EQ(inTurn.handleCopyData(m.code, m.data, kRoom), 1) << c.name;
            EXPECT_EQ(taken.takeCopyData(m.code, std::string(m.data), kRoom), 1) << c.name;
        }
        // The large payloads were not read on this thread: the switch
        // waited for them, the others still wait for the posted end.
        if (c.messages.back().code != 330) {
            EXPECT_TRUE(background.textsPending()) << c.name;
        }
        calls.drain(background);
        EXPECT_FALSE(background.textsPending()) << c.name;
        expectSameStores(background, inTurn, c.name);
        takenCalls.drain(taken);
        expectSameStores(taken, inTurn, std::string(c.name) + ", data taken");
    }
}

TEST_F(SimulatorCoreTest, ALargeTextWhoseDataIsTakenIsReadFromThoseBytes) {
    // The sender is answered before the text is read, and without a copy
    // of the data: the stored text's spans lie in the bytes handed over.
    PostedCalls calls;
    SimulatorCore core(defaultDisplayConfig(), settings);
    core.applySizing(defaultDisplayConfig(), 0, kRoom, false);
    core.setBackgroundReading(calls.post());
    std::string data = textPacket('A', std::string(kBackgroundPayloadBytes, 'T'));
    const char* const bytes = data.data();
    EXPECT_EQ(core.takeCopyData(586, std::move(data), kRoom), 1);
    EXPECT_TRUE(core.textsPending());
    calls.drain(core);
    const auto stream = core.display().textFile('A');
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->bytes());
    EXPECT_EQ(stream->bytes()->data(), bytes);
    EXPECT_EQ(stream->size(), kBackgroundPayloadBytes + 1);
}

TEST_F(SimulatorCoreTest, SmallPayloadsWithNothingPendingAreReadAtOnce) {
    PostedCalls calls;
    SimulatorCore core(defaultDisplayConfig(), settings);
    core.applySizing(defaultDisplayConfig(), 0, kRoom, false);
    core.setBackgroundReading(calls.post());
    EXPECT_EQ(core.handleCopyData(586, textPacket('A', std::string(kBackgroundPayloadBytes - 100, 'S')), kRoom), 1);
    EXPECT_FALSE(core.textsPending());
    EXPECT_EQ(core.display().textLabels(), (std::vector<std::uint8_t>{'A'}));
}

}  // namespace
}  // namespace vexil::sim
