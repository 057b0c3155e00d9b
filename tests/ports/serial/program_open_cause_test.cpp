// What each program of the suite that opens a serial device tells a user who
// cannot open it: the real programs, run as user and group 65534 without
// supplementary groups (setpriv), against a pseudo-terminal chowned to
// root:dialout 0660 as Debian's serial devices are, and against a device
// that is not there. Each names the cause, with the group to join, once,
// where its messages go: txhub --headless and vexilstr on standard error,
// the simulator in its open error, the network tester in its port message.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"

namespace serial_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using vexil::test_support::PtyPair;
using vexil::test_support::RunResult;
using vexil::test_support::ScopedEnv;
using vexil::test_support::TempDir;
using vexil::test_support::writeFile;

constexpr uid_t kNobody = 65534;
constexpr const char* kSetpriv = "/usr/bin/setpriv";

/// Occurrences of `needle` in `text`.
std::size_t count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
    return n;
}

/// The folders every program reads and writes, owned by user 65534: device
/// map (COM1 the pty, COM2 a missing device), settings, runtime folder and
/// txhub's home folder with a site on each port and a job for each.
class ProgramOpenCause : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to chown the pty and to run the programs as another user";
        dialout_ = ::getgrnam("dialout");
        if (!dialout_) GTEST_SKIP() << "this machine has no dialout group";
        if (!fs::exists(kSetpriv)) GTEST_SKIP() << kSetpriv << " (util-linux) is missing: no way to drop to user 65534";
        const passwd* user = ::getpwuid(kNobody);
        if (!user) GTEST_SKIP() << "user 65534 has no name on this machine";
        userName_ = user->pw_name;

        ASSERT_EQ(::chown(pty_.slavePath().c_str(), 0, dialout_->gr_gid), 0);
        ASSERT_EQ(::chmod(pty_.slavePath().c_str(), 0660), 0);

        writeFile(dir_ / "ports.ini", "[Ports]\nCOM1=" + pty_.slavePath() + "\nCOM2=" + missing() + "\n");
        fs::create_directories(dir_ / "runtime");
        fs::create_directories(dir_ / "config");
        writeFile(home() / "locbook.ini", "[Shop]\r\nPort=COM1\r\nBaud Rate=9600\r\nData Format=8N1\r\n"
                                          "[Gone]\r\nPort=COM2\r\nBaud Rate=9600\r\nData Format=8N1\r\n");
        for (const char* job : {"81", "82"})
            writeFile(home() / job / "a.ezt", "\x01Z00\x02"
                                              "AAHELLO\x04");
        for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
            ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
        ASSERT_EQ(::chown(dir_.path().c_str(), kNobody, kNobody), 0);
        fs::permissions(dir_ / "runtime", fs::perms::owner_all);

        env_.set("VEXIL_PORTS", (dir_ / "ports.ini").string());
        env_.set("XDG_CONFIG_HOME", (dir_ / "config").string());
        env_.set("XDG_RUNTIME_DIR", (dir_ / "runtime").string());
        env_.set("HOME", home().string());
        env_.set("TXHUB_HOME", std::nullopt);
        env_.set("TXHUB_ERRORBOX", "/bin/true");
        env_.set("JOURNAL_STREAM", std::nullopt);
    }

    fs::path home() const { return dir_ / "home"; }
    std::string missing() const { return (dir_ / "no-such-serial-device").string(); }

    /// `program` from the build with `args`, as user 65534 outside every
    /// supplementary group.
    RunResult runAsNobody(const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> argv{"--reuid",
                                      std::to_string(kNobody),
                                      "--regid",
                                      std::to_string(kNobody),
                                      "--clear-groups",
                                      "--",
                                      (vexil::test_support::binDir() / program).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return vexil::test_support::runProgram(kSetpriv, argv, scratch_.path(), 60s);
    }

    /// Every daily log of txhub's home folder.
    std::string logs() const {
        std::string all;
        for (const auto& e : fs::directory_iterator(home()))
            if (e.path().extension() == ".log") all += vexil::test_support::readFile(e.path()).value_or("");
        return all;
    }

    const group* dialout_ = nullptr;
    std::string userName_;
    PtyPair pty_;
    TempDir dir_{"vexil-open-cause"};
    TempDir scratch_{"vexil-open-cause-out"};
    ScopedEnv env_;
};

TEST_F(ProgramOpenCause, EachProgramNamesTheCauseAndTheGroupOnce) {
    const std::string device = pty_.slavePath();
    const std::string denied = "access denied to " + device +
                               ": add the user to the dialout group (sudo usermod -aG dialout " + userName_ +
                               ", then log in again)";
    const std::string gone = "no such device " + missing();
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"txhub headless, a site on the denied port",
         "txhub",
         {"--headless", "--exit-when-idle", "--home", home().string(), "--", "81 \"Main St\" \"Shop\" \"555\" 1 0 0 0"},
         denied},
        {"txhub headless, a site on a missing device",
         "txhub",
         {"--headless", "--exit-when-idle", "--home", home().string(), "--", "82 \"Main St\" \"Gone\" \"555\" 1 0 0 0"},
         gone},
        {"vexilstr, the port by its name", "vexilstr", {"--serial", "COM1", "X"}, denied},
        {"vexilstr, the device by its path", "vexilstr", {"--serial", device, "X"}, denied},
        {"vexilstr, a missing device", "vexilstr", {"--serial", "COM2", "X"}, gone},
        {"vexilsim headless on the serial line", "vexilsim", {"--headless", "--serial", device}, denied},
        {"linkprobe headless", "linkprobe", {"--headless", "--serial", "COM1", "--passes", "1"}, denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!fs::exists(vexil::test_support::binDir() / c.program)) {
            ADD_FAILURE() << c.program << " is not built in " << vexil::test_support::binDir();
            continue;
        }
        const RunResult run = runAsNobody(c.program, c.args);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        // Told where the operator reads it, and nowhere twice.
        EXPECT_EQ(count(run.err, c.cause), 1u) << run.err;
        const std::string all = run.out + run.err + (c.program == "txhub" ? logs() : "");
        EXPECT_EQ(count(all, c.cause), 1u) << all;
        EXPECT_EQ(count(all, "dialout"), count(c.cause, "dialout")) << "the group and its command, once: " << all;
    }
}

}  // namespace
}  // namespace serial_test
