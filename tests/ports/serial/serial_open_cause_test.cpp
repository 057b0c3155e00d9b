// What an operator can act on when a device will not open: a user outside
// the device's group (a child process that drops to an unprivileged user,
// against a pseudo-terminal chowned to root:dialout 0660, as Debian's serial
// devices are), a missing device, and a lock file naming a live process.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_lock.h"
#include "tests/support/child_process.h"
#include "tests/support/pty_pair.h"

namespace serial_test {
namespace {

using namespace vexil::ports::serial;
using vexil::test_support::ChildProcess;
using vexil::test_support::PtyPair;

constexpr uid_t kNobody = 65534;

struct OpenSeen {
    int code = 0;
    std::string cause;
};

// Opens `device` in a child that runs as user and group 65534 without
// supplementary groups; what it saw comes back over a pipe.
OpenSeen openAsNobody(const std::string& device) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(3);
        DeviceHold hold;
        const int code = hold.open(device);
        const std::string text = std::to_string(code) + "\n" + openFailureCause(device, hold.failureErrno());
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not drop to user 65534";
    const auto line = text.find('\n');
    if (line == std::string::npos) return {};
    return {std::stoi(text.substr(0, line)), text.substr(line + 1)};
}

std::string commOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

TEST(SerialOpenCause, AUserOutsideTheDevicesGroupIsToldToJoinIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to chown the pty and to drop to another user";
    const struct group* dialout = ::getgrnam("dialout");
    if (!dialout) GTEST_SKIP() << "this machine has no dialout group";
    PtyPair pty;
    ASSERT_EQ(::chown(pty.slavePath().c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0660), 0);

    const OpenSeen seen = openAsNobody(pty.slavePath());
    EXPECT_EQ(seen.code, kPortInUse);  // the library's code for "in use or access denied" stays
    const std::string user = ::getpwuid(kNobody) ? ::getpwuid(kNobody)->pw_name : "";
    EXPECT_EQ(seen.cause, "access denied to " + pty.slavePath() +
                              ": add the user to the dialout group (sudo usermod -aG dialout " + user +
                              ", then log in again)");

    // Where the group would not help (0600), only the denial is named.
    ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0600), 0);
    EXPECT_EQ(openAsNobody(pty.slavePath()).cause, "access denied to " + pty.slavePath());
}

TEST(SerialOpenCause, AMissingDeviceIsNamed) {
    DeviceHold hold;
    const std::string device = "/dev/vexil-no-such-serial-device";
    EXPECT_EQ(hold.open(device), kNotPresent);
    EXPECT_EQ(openFailureCause(device, hold.failureErrno()), "no such device " + device);
}

TEST(SerialOpenCause, ALockFileOfALiveProcessNamesItsPidAndProgram) {
    PtyPair pty;
    const std::string lock = lockFilePath(pty.slavePath());
    ChildProcess sleeper({"/bin/sleep", "30"}, "", "");
    // The child goes by the test's name until its exec has run.
    for (int i = 0; i < 200 && commOf(sleeper.pid()) != "sleep"; ++i) ::usleep(10'000);
    {
        std::ofstream file(lock);
        if (!file) GTEST_SKIP() << "the lock folder " << kLockFolder << " is not writable here";
        char text[16];
        std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(sleeper.pid()));
        file << text;
    }
    DeviceHold hold;
    const int code = hold.open(pty.slavePath());
    const std::string cause = openFailureCause(pty.slavePath(), hold.failureErrno());
    ::unlink(lock.c_str());
    EXPECT_EQ(code, kPortInUse);
    EXPECT_EQ(cause, pty.slavePath() + " in use by PID " + std::to_string(sleeper.pid()) + " (sleep)");

    // Once that process has ended its lock is stale: nothing to act on.
    sleeper.signal(SIGKILL);
    sleeper.wait(std::chrono::seconds(10));
    {
        std::ofstream file(lock);
        file << std::to_string(sleeper.pid()) << '\n';
    }
    EXPECT_EQ(openFailureCause(pty.slavePath(), EBUSY), "");
    ::unlink(lock.c_str());
}

}  // namespace
}  // namespace serial_test
