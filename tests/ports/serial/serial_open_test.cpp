// Opening and closing ports: result codes, exclusive use across this and
// other programs (flock and the shared lock files), the base table of a port
// that failed to open, and the exit handler.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_lock.h"
#include "ports/serial/serial_posix_driver.h"
#include "serial_fixture.h"

// Tests which status code an open gives, who may hold a device at one time, and what becomes of
// the lock file, seen from this process and from a second program. A test maps a port index to a
// device path, opens by that index and checks the status. Holder runs the second program with
// pipes on its standard input and output. Its report must be read before this process tries the
// same device, since only then has the other open been decided. Closing its input then lets it
// end. Tests that plant lock files skip themselves where the shared folder is not writable.
extern char** environ;

namespace serial_test {
namespace {

using namespace vexil::ports::serial;

// serial_holder, the other program: opens a port and reports its status.
class Holder {
public:
    // A failed pipe or spawn leaves pid_ at -1, so callers check started() before they rely on a
    // report.
    Holder(int portIndex, const char* mode) {
        int in[2], out[2];
        // Close-on-exec keeps these four descriptors out of the new program; the copies made by
        // dup2 below lose the flag and stay open there. Otherwise the child would inherit the
        // write end of its own input and never see it end after release().
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // VEXIL_BIN_DIR under ctest; else the folder of this test program.
        const char* dir = std::getenv("VEXIL_BIN_DIR");
        const std::filesystem::path bin =
            dir ? std::filesystem::path(dir) : std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const std::string program = (bin / "serial_holder").string();
        const std::string index = std::to_string(portIndex);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(index.c_str()), const_cast<char*>(mode),
                        nullptr};
        // posix_spawn returns an error number and leaves the pid unspecified on failure, hence the
        // reset to -1.
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // The parent keeps only its own two ends. With its copy of the output's write end closed,
        // a read in report() returns 0 once the child is gone instead of blocking.
        stdin_ = in[1];
        stdout_ = out[0];
    }
    // The input is closed before the wait, because a program still holding its port ends only
    // after that and waitpid would block.
    ~Holder() {
        release();
        wait();
        if (stdout_ >= 0) ::close(stdout_);
    }

    /// The report line, or "" when none came within 10 s.
    std::string report() {
        std::string line;
        // A pipe may deliver the line in pieces, so reading goes on until a newline is seen. The
        // 10 s limit applies to each poll, not to the whole line.
        while (line.find('\n') == std::string::npos) {
            pollfd p{stdout_, POLLIN, 0};
            if (::poll(&p, 1, 10'000) <= 0) return "";
            char buf[128];
            const ssize_t n = ::read(stdout_, buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<std::size_t>(n));
        }
        // If the output ended before a newline, find gives npos and the part received so far is
        // returned whole.
        return line.substr(0, line.find('\n'));
    }
    /// Lets a holding program close its port and end.
    void release() {
        // Resetting to -1 makes a second call harmless; the destructor calls this again after a
        // test already has.
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
    }
    /// The exit status once it ended.
    int wait() {
        // Gives -1 when nothing was started, when the program was already waited for, or when a
        // signal ended it. Clearing pid_ keeps a later call from waiting on a reaped process.
        if (pid_ <= 0) return -1;
        int st = 0;
        ::waitpid(pid_, &st, 0);
        pid_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
};

bool lockFolderWritable() { return ::access(kLockFolder, W_OK) == 0; }

// Right-aligns the pid in ten columns and ends with a newline: pid 1234 becomes six spaces, "1234"
// and "\n", 11 bytes in all.
void writeLockFile(const std::string& path, pid_t pid) {
    std::ofstream out(path, std::ios::trunc);
    out << std::string(10 - std::to_string(pid).size(), ' ') << pid << "\n";
}

// A file that cannot be opened gives the same empty text as an empty file.
std::string fileText(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[256];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

using SerialOpenTest = SerialTest;

TEST_F(SerialOpenTest, OpenFailuresGiveTheirCodeAndTheBaseTable) {
    const std::string regularFile = (devices.folder() / "plain-file").string();
    std::ofstream(regularFile) << "not a serial line";
    struct Case {
        const char* what;
        int index;
        std::optional<std::string> device;  // nullopt: leave the map's missing file
        int code;
    };
    // Indexes count from 0, so COM16 is index 15 and index 16 is the first one past the range.
    const std::vector<Case> cases = {
        {"missing device", 2, std::nullopt, kNotPresent},
        {"not a serial line", 3, regularFile, kNotPresent},
        {"relative path in the device map", 4, std::string("ttyUSB0"), kInvalidPort},
        {"index past COM16", 16, std::nullopt, kInvalidPort},
        {"negative index", -1, std::nullopt, kInvalidPort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.device) devices.map(c.index, *c.device);
        // Held as a plain pointer because the test closes the port itself, to check the result of
        // close() and the count afterwards.
        SerialPort* port = openPort(c.index, 9600, 'N', 8, 1, &loop);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->status(), c.code);
        EXPECT_EQ(port->portIndex(), c.index);
        EXPECT_EQ(port->driverId(), SerialPort::kDriverSerial);
        EXPECT_EQ(&port->ops(), &SerialPortOps::base()) << "a failed open keeps the base table";
        // A port that failed to open still counts as open until it is closed, so callers must
        // close it too.
        EXPECT_EQ(SerialPort::openCount(), 1u);
        EXPECT_EQ(port->close(), 0);
        EXPECT_EQ(SerialPort::openCount(), 0u);
    }
}

TEST_F(SerialOpenTest, BaseTableAnswersNotSupported) {
    SerialPortPtr port(openPort(2, 9600, 'N', 8, 1, &loop));  // COM3: a missing device
    ASSERT_EQ(port->status(), kNotPresent);
    std::uint8_t byte = 0;
    std::vector<std::pair<const char*, std::function<int()>>> ops = {
        {"readChar", [&] { return port->readChar(); }},
        {"writeChar", [&] { return port->writeChar('x'); }},
        {"setLine", [&] { return port->setLine(9600, 'N', 8, 1); }},
        {"setXonXoff", [&] { return port->setXonXoff(true); }},
        {"setRtsCts", [&] { return port->setRtsCts(true); }},
        {"setDtrDsr", [&] { return port->setDtrDsr(true); }},
        {"setDtr", [&] { return port->setDtr(true); }},
        {"setRts", [&] { return port->setRts(true); }},
        {"transmitFree", [&] { return port->transmitFree(); }},
        {"transmitUsed", [&] { return port->transmitUsed(); }},
        {"receiveFree", [&] { return port->receiveFree(); }},
        {"receiveUsed", [&] { return port->receiveUsed(); }},
        {"purgeTransmit", [&] { return port->purgeTransmit(); }},
        {"write", [&] { return port->write(&byte, 1); }},
        {"read", [&] { return port->read(&byte, 1); }},
        {"sendBreak", [&] { return port->sendBreak(10); }},
        {"modemStatus", [&] { return port->modemStatus(); }},
        {"lineStatus", [&] { return port->lineStatus(); }},
        {"clearLineStatus", [&] { return port->clearLineStatus(); }},
    };
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        // Clearing first proves that the status checked below was set by this operation and not
        // left by the one before.
        port->clearStatus();
        EXPECT_EQ(port->status(), 0);
        EXPECT_EQ(op(), kNotSupported);
        EXPECT_EQ(port->status(), kNotSupported);
    }
    std::vector<std::string> lines;
    // Even the unsupported dump hands lines to the sink, a message and an empty line, besides
    // returning its code.
    EXPECT_EQ(port->dump([&](std::string_view l) { lines.emplace_back(l); }), kNotSupported);
    EXPECT_EQ(lines, (std::vector<std::string>{"Port dump not supported for this driver", ""}));
}

TEST_F(SerialOpenTest, SecondOpenerInThisProgramIsToldInUse) {
    PtyPair pty;
    auto first = open(pty, 0);
    ASSERT_EQ(first->status(), 0);
    // Also under another name of the same device (the flock is on the device).
    devices.map(5, pty.slavePath());
    // The second round also shows that closing the refused port of the first round did not free
    // the device held by `first`.
    for (int index : {0, 5}) {
        SerialPortPtr second(openPort(index, 9600, 'N', 8, 1, &loop));
        EXPECT_EQ(second->status(), kPortInUse) << "COM" << index + 1;
    }
    // release() takes the port out of its smart pointer, so it is closed just once and the code
    // from close() can be checked.
    EXPECT_EQ(first.release()->close(), 0);
    SerialPortPtr again(openPort(0, 9600, 'N', 8, 1, &loop));
    EXPECT_EQ(again->status(), 0);
}

TEST_F(SerialOpenTest, PortHeldByAnotherProgramIsInUseBothWays) {
    PtyPair pty;
    devices.map(0, pty.slavePath());
    {
        Holder holder(0, "hold");
        ASSERT_TRUE(holder.started());
        // Only "status 0" is compared, as the lock figure after it depends on whether the lock
        // folder is writable.
        ASSERT_EQ(holder.report().substr(0, 8), "status 0");
        SerialPortPtr port(openPort(0, 9600, 'N', 8, 1, &loop));
        EXPECT_EQ(port->status(), kPortInUse);
        // Waiting for the exit makes sure the device is free before this process opens it below;
        // then the roles are swapped.
        holder.release();
        EXPECT_EQ(holder.wait(), 0);
    }
    auto mine = open(pty, 0);
    ASSERT_EQ(mine->status(), 0);
    Holder other(0, "hold");
    EXPECT_EQ(other.report(), "status -3 lock 0");
}

TEST_F(SerialOpenTest, LockFileOfALiveProcessMeansInUse) {
    if (!lockFolderWritable()) GTEST_SKIP() << kLockFolder << " is not writable here";
    PtyPair pty;
    const std::string lock = lockFilePath(pty.slavePath());
    // Our parent (the test runner) is alive and does not hold the device:
    // only its lock file says the port is taken.
    writeLockFile(lock, ::getppid());
    auto port = open(pty, 0);
    EXPECT_EQ(port->status(), kPortInUse);
    // The refused port is closed before the check, since closing is the step that could wrongly
    // delete a lock file it does not own.
    port.reset();
    EXPECT_TRUE(std::filesystem::exists(lock)) << "another program's lock file is left alone";
    std::filesystem::remove(lock);
}

TEST_F(SerialOpenTest, StaleLockFileIsTakenOverAndRemovedAtClose) {
    if (!lockFolderWritable()) GTEST_SKIP() << kLockFolder << " is not writable here";
    PtyPair pty;
    const std::string lock = lockFilePath(pty.slavePath());
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // terminal's number open.
    EXPECT_EQ(lock.rfind("/run/lock/LCK..pts_", 0), 0u) << lock;
    // A child that exits at once supplies a pid with no process behind it. It has to be reaped
    // first, because a zombie still counts as an existing process.
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    writeLockFile(lock, dead);

    auto port = open(pty, 0);
    ASSERT_EQ(port->status(), 0);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%10d\n", static_cast<int>(::getpid()));
    // Finding our own pid shows that the stale file was replaced, not merely ignored.
    EXPECT_EQ(fileText(lock), expected);
    port.reset();
    EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST_F(SerialOpenTest, AFolderAtTheLockPathDoesNotLockThePort) {
    // Not a lock file of any program, however new: the port opens at once,
    // and the folder is left as it was.
    if (!lockFolderWritable()) GTEST_SKIP() << kLockFolder << " is not writable here";
    PtyPair pty;
    const std::string lock = lockFilePath(pty.slavePath());
    // Creation must return true, which proves that nothing was at the path before.
    ASSERT_TRUE(std::filesystem::create_directory(lock));
    auto port = open(pty, 0);
    EXPECT_EQ(port->status(), 0);
    port.reset();
    EXPECT_TRUE(std::filesystem::is_directory(lock));
    std::filesystem::remove(lock);
}

TEST_F(SerialOpenTest, PipeInPlaceOfALockFileDoesNotHangTheOpen) {
    if (!lockFolderWritable()) GTEST_SKIP() << kLockFolder << " is not writable here";
    PtyPair pty;
    devices.map(0, pty.slavePath());
    const std::string lock = lockFilePath(pty.slavePath());
    // Anyone may put a pipe in the shared lock folder. This one is an hour
    // old, so it counts as a stale lock file that holds no process id.
    ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
    // The two entries are the access and the modification time, both set 3600 seconds back.
    const timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, lock.c_str(), old, 0), 0);

    // The open runs in the other program so that a hang shows up as an empty report after 10 s and
    // does not freeze this test.
    Holder holder(0, "hold");
    ASSERT_TRUE(holder.started());
    const std::string report = holder.report();
    // Opening without blocking fails at once if nobody is reading the pipe. If somebody is, the
    // open and close give that reader an end of file, so the wait below can finish.
    if (report.empty()) {
        // The other program hangs reading the pipe: a writer lets it go on.
        const int writer = ::open(lock.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    EXPECT_EQ(report, "status 0 lock 1") << "the open must not wait for a writer of the pipe";
    holder.release();
    EXPECT_EQ(holder.wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(lock));
    // Cleans up after a failed check above; removing a path that does not exist is not an error.
    std::filesystem::remove(lock);
}

TEST_F(SerialOpenTest, ExitHandlerReleasesPortsLeftOpen) {
    PtyPair pty;
    devices.map(0, pty.slavePath());
    const std::string lock = lockFilePath(pty.slavePath());
    Holder holder(0, "exit");
    ASSERT_TRUE(holder.started());
    const std::string report = holder.report();
    // There is no release() before this wait: in "exit" mode the program has to end by itself.
    EXPECT_EQ(holder.wait(), 0);
    if (lockFolderWritable()) {
        EXPECT_EQ(report, "status 0 lock 1");
        EXPECT_FALSE(std::filesystem::exists(lock)) << "the exit handler closes the port and removes its lock";
    } else {
        EXPECT_EQ(report, "status 0 lock 0");
    }
    // Opening the device here checks that it is free even where no lock file could be written.
    auto port = open(pty, 0);
    EXPECT_EQ(port->status(), 0);
}

TEST_F(SerialOpenTest, CloseAllClosesEveryOpenPort) {
    PtyPair a, b;
    devices.map(0, a.slavePath());
    devices.map(1, b.slavePath());
    // Plain pointers, because closeAll() closes these ports and a smart pointer would close them
    // again. Neither is used after that call.
    SerialPort* first = openPort(0, 9600, 'N', 8, 1, &loop);
    SerialPort* second = openPort(1, 9600, 'N', 8, 1, &loop);
    ASSERT_EQ(first->status(), 0);
    ASSERT_EQ(second->status(), 0);
    EXPECT_EQ(SerialPort::openCount(), 2u);
    SerialPort::closeAll();
    EXPECT_EQ(SerialPort::openCount(), 0u);
    // Both devices are free again.
    for (int index : {0, 1}) {
        SerialPortPtr port(openPort(index, 9600, 'N', 8, 1, &loop));
        EXPECT_EQ(port->status(), 0);
    }
}

}  // namespace
}  // namespace serial_test
