// A program that a test starts and owns (fork + execv), stopped by its own
// pid.
//
//   ChildProcess  runs argv[0] (a path; PATH is not searched) with `argv`,
//                 or `program` with `args` after it.
//                 Standard input reads /dev/null; standard output and error
//                 go to the files given (created or emptied, mode 0600), or
//                 to /dev/null for an empty path. A program that cannot be
//                 started exits with 127. The destructor kills (SIGKILL) and
//                 reaps it when it is still running.
//   wait          the exit status (128 + the signal when a signal ended it),
//                 or -1 when it is still running after `limit` (real time,
//                 polled).
//   running       false once it has ended (and reaps it then).
//   signal        sends `sig`; does nothing once it has been reaped, so that
//                 the signal cannot reach another process with the same pid.
//   stdoutText, stderrText  what the output files hold so far ("" when they
//                 cannot be read).
// Not thread-safe: one test thread drives it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vexil::test_support {

class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& outFile,
                 const std::filesystem::path& errFile);
    /// The same with argv = `program` followed by `args`.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::filesystem::path& outFile, const std::filesystem::path& errFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    int wait(std::chrono::milliseconds limit);
    bool running();
    void signal(int sig) const;
    std::string stdoutText() const;
    std::string stderrText() const;

private:
    static std::vector<std::string> commandLine(const std::filesystem::path& program,
                                                const std::vector<std::string>& args);
    /// Reaps the child when it has ended; true then.
    bool reap();

    std::filesystem::path out_;
    std::filesystem::path err_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
};

}  // namespace vexil::test_support
