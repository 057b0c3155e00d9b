/*
 * Forks and execs a program with its standard streams redirected, then follows it until it has
 * been reaped. The constructor leaves the child's pid in pid_; wait() and running() both go
 * through reap(), which records the exit status. Once exited_ is set, signal() and the destructor
 * leave the pid alone, because the system may have given it to another process.
 */
#include "tests/support/child_process.h"

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/files.h"

namespace vexil::test_support {

namespace {

// Only async-signal-safe calls between fork and exec.
void redirect(int target, const char* file, int flags) {
    const int fd = ::open(file, flags, 0600);
    if (fd < 0) return;
    ::dup2(fd, target);
    // If the target was closed beforehand, open can return that very number; closing it here would
    // undo the redirection.
    if (fd != target) ::close(fd);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& outFile,
                           const std::filesystem::path& errFile)
    : out_(outFile), err_(errFile) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> args = argv;
    // raw points into the strings of args, so args must stay unchanged until execv; the null at
    // the end is how execv finds the end of the list.
    std::vector<char*> raw;
    for (auto& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    const std::string out = outFile.empty() ? std::string("/dev/null") : outFile.string();
    const std::string err = errFile.empty() ? std::string("/dev/null") : errFile.string();
    pid_ = ::fork();
    if (pid_ == 0) {
        redirect(0, "/dev/null", O_RDONLY);
        redirect(1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
        redirect(2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
        // An empty argv leaves just the null in raw, so nothing is run and the child exits with
        // 127.
        if (raw[0] != nullptr) ::execv(raw[0], raw.data());
        ::_exit(127);
    }
}

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const std::filesystem::path& outFile, const std::filesystem::path& errFile)
    : ChildProcess(commandLine(program, args), outFile, errFile) {}

std::vector<std::string> ChildProcess::commandLine(const std::filesystem::path& program,
                                                   const std::vector<std::string>& args) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool ChildProcess::reap() {
    if (exited_) return true;
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exited_ = true;
    // An exit code of 3 stays 3; an end by SIGKILL (9) becomes 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

int ChildProcess::wait(std::chrono::milliseconds limit) {
    using namespace std::chrono_literals;
    const auto end = std::chrono::steady_clock::now() + limit;
    // The child is checked before the clock, so even a limit of 0 notices one that has already
    // ended.
    while (!reap()) {
        if (std::chrono::steady_clock::now() > end) return -1;
        std::this_thread::sleep_for(10ms);
    }
    return status_;
}

bool ChildProcess::running() { return !reap(); }

void ChildProcess::signal(int sig) const {
    if (pid_ > 0 && !exited_) ::kill(pid_, sig);
}

std::string ChildProcess::stdoutText() const { return out_.empty() ? std::string() : fileText(out_); }

std::string ChildProcess::stderrText() const { return err_.empty() ? std::string() : fileText(err_); }

}  // namespace vexil::test_support
