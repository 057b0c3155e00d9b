#include "platform/process.h"

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/virtual_loop.h"
#include "tests/platform/msgport/port_fixture.h"

namespace {

using namespace msgport_test;

/// True when this process has no child at all, zombie or alive.
bool noChildren() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

/// Waits (generously) until `pid` has exited; a zombie of its new parent counts.
bool gone(pid_t pid) {
    for (int i = 0; i < 2000; ++i) {
        const ProcState s = procState(pid);
        if (s.state == 0 || s.state == 'Z' || s.state == 'X') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class ProcessTest : public PortTest {
protected:
    void TearDown() override {
        for (pid_t pid : detached_) ::kill(pid, SIGKILL);
        PortTest::TearDown();
    }
    std::vector<pid_t> detached_;  ///< not our children: killed, not reaped
};

TEST_F(ProcessTest, StartDetachedGivesCleanStartAndNoZombie) {
    // The state a program of the suite has: SIGTERM and SIGINT blocked for its
    // signalfd, SIGPIPE and SIGUSR1 ignored, a descriptor without close-on-exec.
    sigset_t blocked, old;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &old), 0);
    const auto oldPipe = ::signal(SIGPIPE, SIG_IGN);
    const auto oldUsr1 = ::signal(SIGUSR1, SIG_IGN);
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);

    std::string error;
    const bool started = vexil::startDetached(peerProgram(), {"serve", "Detached.Clean"}, &error);

    ::close(leaky);
    ::signal(SIGUSR1, oldUsr1);
    ::signal(SIGPIPE, oldPipe);
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_TRUE(started) << error;
    EXPECT_TRUE(noChildren());  // the middle process was reaped; the program is not ours

    vexil::PollLoop loop;
    ASSERT_TRUE(vexil::waitForPort("Detached.Clean", loop, 20'000));
    const auto pid = static_cast<pid_t>(vexil::sendCopyData("Detached.Clean", 0, msgport_peer::kAskPid, {}));
    ASSERT_GT(pid, 0);
    detached_.push_back(pid);
    EXPECT_NE(procState(pid).parent, ::getpid());
    EXPECT_EQ(vexil::sendCopyData("Detached.Clean", 0, msgport_peer::kAskBlockedSignals, {}), 0);
    EXPECT_EQ(vexil::sendCopyData("Detached.Clean", 0, msgport_peer::kAskIgnoredSignals, {}), 0);
    EXPECT_EQ(vexil::sendCopyData("Detached.Clean", 0, msgport_peer::kAskInheritedFds, {}), 0);

    // SIGTERM has its default effect on the started program.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_TRUE(gone(pid));
    EXPECT_TRUE(noChildren());
}

TEST_F(ProcessTest, StartDetachedReportsProgramsThatCannotStart) {
    const auto plain = runtime_ / "not-executable";
    std::ofstream(plain) << "#!/bin/sh\nexit 0\n";
    ::chmod(plain.c_str(), 0644);
    const auto folder = runtime_ / "a-folder";
    std::filesystem::create_directory(folder);
    for (const std::filesystem::path& program :
         {std::filesystem::path("/nonexistent/vexil-program"), plain, folder,
          std::filesystem::path("vexil-no-such-program-on-path"), std::filesystem::path()}) {
        SCOPED_TRACE(program.string());
        std::string error;
        EXPECT_FALSE(vexil::startDetached(program, {"x"}, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(noChildren());
    }
    // A bare name is looked up on PATH.
    std::string error;
    EXPECT_TRUE(vexil::startDetached("sh", {"-c", "exit 0"}, &error)) << error;
    EXPECT_TRUE(noChildren());
}

TEST_F(ProcessTest, StartDetachedRunsInTheGivenWorkingFolder) {
    const auto folder = runtime_ / "work here";
    std::filesystem::create_directory(folder);
    const auto mark = runtime_ / "cwd.txt";
    std::string error;
    ASSERT_TRUE(vexil::startDetached("sh", {"-c", "pwd > \"$0\"", mark.string()}, &error, folder)) << error;
    std::string seen;
    for (int i = 0; i < 2000 && seen.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(mark);
        std::getline(in, seen);
    }
    EXPECT_EQ(seen, folder.string());
    EXPECT_TRUE(noChildren());

    // A folder that cannot be entered fails the start before the call returns.
    EXPECT_FALSE(vexil::startDetached("sh", {"-c", "exit 0"}, &error, runtime_ / "no such folder"));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_TRUE(noChildren());
}

TEST_F(ProcessTest, WaitForPortSeesPortThatAppearsLater) {
    // A program that registers its port only after a while.
    std::string error;
    ASSERT_TRUE(vexil::startDetached(peerProgram(), {"serve", "Detached.Late", "--delay", "700"}, &error)) << error;
    vexil::PollLoop loop;
    ASSERT_TRUE(vexil::waitForPort("Detached.Late", loop, 20'000));
    const auto pid = static_cast<pid_t>(vexil::sendCopyData("Detached.Late", 0, msgport_peer::kAskPid, {}));
    ASSERT_GT(pid, 0);
    detached_.push_back(pid);
    EXPECT_EQ(vexil::sendCopyData("Detached.Late", 0, msgport_peer::kAskQuit, {}), 1);

    // A port of this process, registered by a timer while the wait runs the loop.
    std::unique_ptr<vexil::MessagePort> port;
    const auto timer = loop.startTimer(200, [&] {
        if (!port) port = vexil::MessagePort::registerClass("Local.Late", loop, {});
    });
    EXPECT_TRUE(vexil::waitForPort("Local.Late", loop, 20'000));
    EXPECT_TRUE(port);
    loop.stopTimer(timer);

    // A port that never appears: the wait ends at its limit (virtual time here).
    vexil::VirtualClock clock;
    vexil::VirtualLoop virtualLoop(clock);
    const vexil::TickMs start = clock.ticks();
    EXPECT_FALSE(vexil::waitForPort("Never.There", virtualLoop, 15'000));
    EXPECT_GE(clock.ticks() - start, 15'000u);
    EXPECT_LT(clock.ticks() - start, 15'100u);
}

}  // namespace
