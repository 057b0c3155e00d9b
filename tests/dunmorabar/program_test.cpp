// The dunmorabar program as a real process on the offscreen platform: a
// close signal saves its settings as Exit does, a stored position that no
// screen shows comes back, and a desktop without a tray is told once.
#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include "dunmorabar/core/bar_keys.h"
#include "dunmorabar/core/bar_texts.h"
#include "platform/profile.h"
#include "tests/dunmorabar/bar_fixtures.h"
#include "tests/support/child_process.h"

namespace vexil::dunmorabar {
namespace {

using namespace std::chrono_literals;

std::filesystem::path program() {
    const char* bin = std::getenv("VEXIL_BIN_DIR");
    return (bin ? std::filesystem::path(bin) : std::filesystem::current_path()) / "dunmorabar";
}

/// Waits until `text` shows up in what `get` returns.
template <typename Get>
bool waitForText(Get get, std::string_view text) {
    for (int i = 0; i < 1000; ++i) {
        if (get().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(Program, CloseSignalsSaveTheSettingsAndAStrayPositionComesBack) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        test::PrivateEnvironment env;
        ProfileFile settings(env.settingsFile());
        settings.writeString(kSectionFormPosition, kKeyFormLeft, "-9000000");
        settings.writeString(kSectionFormPosition, kKeyFormTop, "60");
        settings.writeString(kSectionPaths, kKeyInstallPath, "/opt/suite");
        test_support::ChildProcess bar(program(), {}, env.dir() / "out.txt", env.dir() / "err.txt");
        // The message about the tray comes while the bar is made.
        ASSERT_TRUE(waitForText([&] { return bar.stderrText(); }, "notification area")) << bar.stderrText();
        std::this_thread::sleep_for(200ms);
        bar.signal(sig);
        ASSERT_EQ(bar.wait(30s), 0) << bar.stderrText();
        EXPECT_EQ(settings.getString(kSectionFormPosition, kKeyFormLeft), "0");  // the screen's left edge
        EXPECT_EQ(settings.getString(kSectionFormPosition, kKeyFormTop), "60");
        EXPECT_EQ(settings.getString(kSectionPaths, kKeyInstallPath), "/opt/suite");
        EXPECT_FALSE(settings.hasKey(kSectionPaths, kKeyPaintShopProPath));
        const std::string err = bar.stderrText();
        const std::string line = std::string(texts::kNoTray) + "\n";
        EXPECT_EQ(err.find(line), err.rfind(line)) << err;  // once
    }
}

TEST(Program, UnknownArgumentsAreRefused) {
    test::PrivateEnvironment env;
    test_support::ChildProcess bar(program(), {"--bogus"}, env.dir() / "out.txt", env.dir() / "err.txt");
    EXPECT_EQ(bar.wait(30s), 2);
    EXPECT_NE(bar.stderrText().find("--bogus"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(env.settingsFile()));
}

TEST(Program, ARefusedWordIsNamedAsAnOptionOrAnArgument) {
    test::PrivateEnvironment env;
    const std::pair<std::string, std::string> cases[] = {
        {"--bogus", "dunmorabar: unknown option '--bogus'"},
        {"stray", "dunmorabar: unknown argument 'stray'"},
    };
    for (const auto& [word, want] : cases) {
        test_support::ChildProcess bar(program(), {word}, env.dir() / "out.txt", env.dir() / "err.txt");
        EXPECT_EQ(bar.wait(30s), 2);
        EXPECT_NE(bar.stderrText().find(want), std::string::npos) << bar.stderrText();
    }
}

}  // namespace
}  // namespace vexil::dunmorabar
