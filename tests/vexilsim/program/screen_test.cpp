// What the real vexilsim program shows: the program runs on an X server of
// the test's own (Xvfb), and the test reads the server's screen back. So
// the copy-data codes are checked by the dots they light, not by their
// TRUE reply alone, and the Communications Manager's hand-over is checked
// from the submission to the picture of the sign.
//
// No window manager runs: the simulator's window lies at its saved
// position (0, 0) without a frame, at zoom 1 (two pixels a dot). The test
// reads the screen through plain xcb.
//
// Under AddressSanitizer the programs' X keyboard setup (libxkbcommon-x11)
// copies atom names with strndup from buffers without a terminator, which
// strndup allows but strict string checks report: the simulator started
// here runs without those checks.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "platform/message_port.h"
#include "platform/profile.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/vexilsim/sim_test_support.h"

namespace vexil::sim {
namespace {

using namespace std::chrono_literals;
using Program = test_support::ChildProcess;

/// Green (the palette's 0, 255, 0) and red (255, 0, 0) pixels in the sign's
/// part of the screen.
struct Lit {
    int green = 0;
    int red = 0;
    int rightmost = -1;  ///< last column with a lit pixel
};

/// An X server of the test's own on a free display number.
class XServer {
public:
    XServer(const std::filesystem::path& logs) {
        for (int n = 90 + ::getpid() % 200; n < 400; ++n) {
            const auto socket = std::filesystem::path("/tmp/.X11-unix") / ("X" + std::to_string(n));
            const auto lock = std::filesystem::path("/tmp") / (".X" + std::to_string(n) + "-lock");
            if (std::filesystem::exists(socket) || std::filesystem::exists(lock)) continue;
            display_ = ":" + std::to_string(n);
            server_ = std::make_unique<Program>(
                "/usr/bin/Xvfb", std::vector<std::string>{display_, "-nolisten", "tcp", "-screen", "0", "640x480x24"},
                logs / "xvfb.out", logs / "xvfb.err");
            const auto end = std::chrono::steady_clock::now() + 20s;
            while (std::chrono::steady_clock::now() < end && server_->running()) {
                if (std::filesystem::exists(socket)) return;
                std::this_thread::sleep_for(50ms);
            }
            server_.reset();  // that number was taken meanwhile: the next one
        }
        display_.clear();
    }
    ~XServer() {
        if (server_) {
            server_->signal(SIGTERM);
            server_->wait(10s);
        }
    }
    bool up() const { return server_ != nullptr; }
    const std::string& display() const { return display_; }

private:
    std::string display_;
    std::unique_ptr<Program> server_;
};

class ScreenTest : public ::testing::Test {
protected:
    ScreenTest() : xserver(env.dir().path()) {
        if (!xserver.up()) return;
        ::setenv("DISPLAY", xserver.display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);  // for the programs it starts
        settings.writeString("Settings", "left", "0");
        settings.writeString("Settings", "top", "0");
        settings.writeString("Settings", "Zoom", "1");
        settings.writeString("Settings", "cmdInfo", "Screen,120,16,3,3FFF,3FF,77");
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options =
            std::string(asan && *asan ? std::string(asan) + ":" : "") + "strict_string_checks=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        x_ = xcb_connect(xserver.display().c_str(), nullptr);
    }
    ~ScreenTest() override {
        if (x_) xcb_disconnect(x_);
    }

    /// The sign's 240 x 32 pixels at the screen's top-left corner (a
    /// 24-bit screen: four bytes a pixel, blue first).
    Lit lit() const {
        Lit l;
        if (!x_ || xcb_connection_has_error(x_)) return l;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
        constexpr int kWidth = 240, kHeight = 32;
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            x_, xcb_get_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, kWidth, kHeight, ~0u), nullptr);
        if (!image) return l;
        const std::uint8_t* data = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int at = (y * kWidth + x) * 4;
                if (at + 2 >= length) break;
                const std::uint32_t p =
                    (std::uint32_t{data[at + 2]} << 16) | (std::uint32_t{data[at + 1]} << 8) | data[at];
                if (p == 0x00FF00u) ++l.green;
                else if (p == 0xFF0000u) ++l.red;
                else continue;
                if (x > l.rightmost) l.rightmost = x;
            }
        std::free(image);
        return l;
    }

    /// Reads the screen until `want` holds, at most `limit`.
    bool shows(const std::function<bool(const Lit&)>& want, Lit* last, std::chrono::seconds limit = 15s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            *last = lit();
            if (want(*last)) return true;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    bool waitForClass(const std::string& name) {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!vexil::findClass(name)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    test::PrivateEnvironment env;
    vexil::ProfileFile settings{env.settingsFile()};
    XServer xserver;
    xcb_connection_t* x_ = nullptr;
};

/// The process behind a message port: the peer of a connection to it.
pid_t portOwner(const std::string& className) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = std::string(runtime ? runtime : "") + "/vexil/" + className;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof addr.sun_path) return -1;
    std::copy(path.begin(), path.end(), addr.sun_path);
    ucred peer{};
    socklen_t len = sizeof peer;
    pid_t pid = -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0)
        pid = peer.pid;
    ::close(fd);
    return pid;
}

TEST_F(ScreenTest, ReplaceShowsTheTextAndAddBringsInTheStringItCalls) {
    ASSERT_TRUE(xserver.up()) << "Xvfb did not start";
    auto sim =
        std::make_unique<Program>(test_support::binDir() / "vexilsim", std::vector<std::string>{"-class", "SimScreen"},
                                  env.dir() / "sim.out", env.dir() / "sim.err");
    ASSERT_TRUE(waitForClass("SimScreen")) << sim->stderrText();

    // A held green text that calls string file 1, not yet stored.
    ASSERT_EQ(vexil::sendCopyData("SimScreen", 0, 586,
                                  test::textPacket('A', "\x1b"
                                                        "0b"
                                                        "\x1c"
                                                        "2HI \x10"
                                                        "1")),
              1);
    Lit l;
    ASSERT_TRUE(shows([](const Lit& s) { return s.green > 40; }, &l)) << "green " << l.green;
    EXPECT_EQ(l.red, 0);
    const int before = l.rightmost;

    // The string comes in red: the next page shows it beside the text.
    ASSERT_EQ(vexil::sendCopyData("SimScreen", 0, 842, test::stringPacket('1', "WORLD")), 1);
    EXPECT_TRUE(shows([](const Lit& s) { return s.red > 40 && s.green > 40; }, &l))
        << "green " << l.green << " red " << l.red;
    EXPECT_GT(l.rightmost, before);

    // A second replace clears the string with everything else.
    ASSERT_EQ(vexil::sendCopyData("SimScreen", 0, 586,
                                  test::textPacket('A', "\x1b"
                                                        "0b"
                                                        "\x1c"
                                                        "2HI \x10"
                                                        "1")),
              1);
    EXPECT_TRUE(shows([](const Lit& s) { return s.red == 0 && s.green > 40; }, &l)) << "red " << l.red;

    sim->signal(SIGTERM);
    EXPECT_EQ(sim->wait(std::chrono::seconds(30)), 0) << sim->stderrText();
}

TEST_F(ScreenTest, TheCommunicationsManagerStartsTheSimulatorAndItShowsTheJob) {
    ASSERT_TRUE(xserver.up()) << "Xvfb did not start";
    test_support::TempDir home;
    test_support::writeFile(home / "locbook.ini", "[VexilSimulator]\r\nPort=COM1\r\n");
    test_support::writeFile(home / "7" / "a.ezt", test::textPacket('A', "\x1b"
                                                                        "0b"
                                                                        "\x1c"
                                                                        "2JOB 7"));
    Program hub(test_support::binDir() / "txhub",
                {"--home", home.path().string(), "--headless", "--exit-when-idle", "--", "7", "\"Screen\"",
                 "\"VexilSimulator\"", "\"\"", "0", "0", "0", "0"},
                env.dir() / "hub.out", env.dir() / "hub.err");
    EXPECT_EQ(hub.wait(60s), 0) << hub.stderrText();
    EXPECT_FALSE(std::filesystem::exists(home / "7")) << "the job was handed over";

    // The simulator that the Communications Manager started, under the
    // class it looks for, shows the job.
    ASSERT_TRUE(vexil::findClass("NFWVexilSimWnd"));
    const pid_t sim = portOwner("NFWVexilSimWnd");
    ASSERT_GT(sim, 0);
    Lit l;
    EXPECT_TRUE(shows([](const Lit& s) { return s.green > 40 && s.red == 0; }, &l))
        << "green " << l.green << " red " << l.red;

    // It was started by this test's Communications Manager: stop it by its id.
    ::kill(sim, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (vexil::findClass("NFWVexilSimWnd") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(vexil::findClass("NFWVexilSimWnd"));
}

}  // namespace
}  // namespace vexil::sim
