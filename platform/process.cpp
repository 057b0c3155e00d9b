#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/message_port.h"

namespace vexil {

namespace {

/// How often waitForPort looks for the port while the loop runs.
constexpr TickMs kPortPollStepMs = 50;

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

/// A bare program name is looked up on PATH before the fork, so the child
/// only has to call execv.
bool resolveProgram(const std::string& program, std::string& resolved) {
    if (program.find('/') != std::string::npos) {
        resolved = program;
        return true;
    }
    const char* env = std::getenv("PATH");
    const std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string dir = end > start ? path.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + program;
        if (isExecutableFile(candidate)) {
            resolved = candidate;
            return true;
        }
        start = end + 1;
    }
    return false;
}

/// In the child, between fork and exec (async-signal-safe calls only): every
/// descriptor above stderr is marked close-on-exec, whoever opened it.
void closeInheritedOnExec() {
    if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
    rlimit lim{};
    int top = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
        top = static_cast<int>(std::min<rlim_t>(lim.rlim_cur, 65536));
    for (int fd = 3; fd < top; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

/// In the child: a clean signal state. The parent may block SIGTERM and
/// SIGINT for its signalfd, and may ignore SIGPIPE; exec keeps both the mask
/// and ignored dispositions, so the program would otherwise inherit them.
void resetSignals() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig == SIGKILL || sig == SIGSTOP) continue;
        ::sigaction(sig, &dfl, nullptr);  // fails harmlessly for the C library's own signals
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

void writeErrno(int fd, int err) { [[maybe_unused]] const auto n = ::write(fd, &err, sizeof err); }

}  // namespace

bool startDetached(const std::filesystem::path& program, const std::vector<std::string>& args, std::string* error,
                   const std::filesystem::path& workingDir) {
    const std::string name = program.string();
    if (name.empty()) {
        setError(error, "no program given");
        return false;
    }
    std::string exe;
    if (!resolveProgram(name, exe)) {
        setError(error, "cannot start " + name + ": not found on PATH");
        return false;
    }
    // Everything the child needs is built before the fork: it may not allocate.
    std::vector<std::string> argStore;
    argStore.reserve(args.size() + 1);
    argStore.push_back(name);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(argStore.size() + 1);
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string cwd = workingDir.string();

    // The grandchild reports a failed exec through this pipe; a successful
    // exec closes it (close-on-exec) and the parent reads end of file.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        setError(error, std::string("cannot start ") + name + ": pipe: " + std::strerror(errno));
        return false;
    }

    // Fork twice: the middle child exits at once and is reaped here, so the
    // program becomes the child of init (or of a subreaper), never a zombie of ours.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            writeErrno(report[1], errno);
            ::_exit(1);
        }
        if (grandchild > 0) ::_exit(0);
        ::setsid();  // no longer in our session: a terminal's Ctrl+C for us does not reach it
        resetSignals();
        closeInheritedOnExec();
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) {
            writeErrno(report[1], errno);
            ::_exit(127);
        }
        ::execv(exe.c_str(), argv.data());
        writeErrno(report[1], errno);
        ::_exit(127);
    }
    const int forkErr = errno;
    ::close(report[1]);
    if (middle < 0) {
        ::close(report[0]);
        setError(error, std::string("cannot start ") + name + ": fork: " + std::strerror(forkErr));
        return false;
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {}

    int childErr = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &childErr, sizeof childErr);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof childErr)) {
        setError(error, "cannot start " + name + ": " + std::strerror(childErr));
        return false;
    }
    return true;
}

bool waitForPort(std::string_view className, EventLoop& loop, TickMs timeoutMs) {
    const TickMs start = loop.clock().ticks();
    const TickMs deadline =
        timeoutMs > std::numeric_limits<TickMs>::max() - start ? std::numeric_limits<TickMs>::max() : start + timeoutMs;
    while (true) {
        if (findClass(className)) return true;
        const TickMs now = loop.clock().ticks();
        if (now >= deadline || loop.quitting()) return false;
        loop.waitFor(std::min(kPortPollStepMs, deadline - now));
    }
}

}  // namespace vexil
