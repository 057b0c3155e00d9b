#include "ports/serial/serial_lock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ports/serial/serial_codes.h"
#include "ports/serial/serial_termios.h"

namespace vexil::ports::serial {

namespace {

// A lock file that cannot be read as a process id is taken for one that its
// owner is still writing while it is this young (seconds); older, it is stale.
constexpr std::time_t kUnreadableGraceSeconds = 5;

std::atomic<unsigned> gTempCounter{0};

bool processAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The owner's pid from a lock file: ten ASCII digits (leading blanks allowed)
// and a newline. nullopt when the file is missing; 0 when it holds no pid.
std::optional<pid_t> readLockOwner(const std::string& path, std::time_t* modified) {
    // The lock folder is open to every user: whatever stands at the path (a
    // pipe, a device) is opened without waiting and never as a terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? std::nullopt : std::optional<pid_t>(0);
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    struct stat st {};
    if (modified) *modified = ::fstat(fd, &st) == 0 ? st.st_mtime : 0;
    ::close(fd);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (end == text || pid <= 0 || pid > 0x3fffffff) return 0;
    return static_cast<pid_t>(pid);
}

// Takes the lock file at `path`. Returns 0 with `taken` telling whether a
// file was written, or kPortInUse when a live process owns it.
int takeLockFile(const std::string& path, bool& taken) {
    taken = false;
    // A folder at the lock path is no lock file of any program: it is not
    // obeyed, and none is taken (the flock and the exclusive mode still hold).
    struct stat atPath {};
    if (::lstat(path.c_str(), &atPath) == 0 && S_ISDIR(atPath.st_mode)) return 0;
    const pid_t self = ::getpid();
    const std::string folder = std::filesystem::path(path).parent_path().string();
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::time_t modified = 0;
        if (auto owner = readLockOwner(path, &modified)) {
            if (*owner == 0 && std::time(nullptr) - modified < kUnreadableGraceSeconds) return kPortInUse;
            if (*owner != 0 && *owner != self && processAlive(*owner)) return kPortInUse;
            // Stale, or left by this process: take it over. One that cannot be
            // removed (another user's) is left, and the flock alone holds.
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) return 0;
        }
        // Written whole under a private name, then linked into place, so no
        // other program ever reads a half-written lock file.
        char tempName[96];
        std::snprintf(tempName, sizeof tempName, "/.vexil-lck-%d-%u", static_cast<int>(self), gTempCounter++);
        const std::string temp = folder + tempName;
        const int fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) return 0;  // folder missing or not ours to write: no lock file
        char text[16];
        const int len = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(self));
        const bool written = ::write(fd, text, static_cast<std::size_t>(len)) == len;
        ::close(fd);
        if (!written) {
            ::unlink(temp.c_str());
            return 0;
        }
        const int rc = ::link(temp.c_str(), path.c_str());
        const int err = errno;
        ::unlink(temp.c_str());
        if (rc == 0) {
            taken = true;
            return 0;
        }
        if (err != EEXIST) return 0;
        // Another opener linked its file first: look at it again.
    }
    return kPortInUse;
}

// The name a process goes by (its comm), "" when it cannot be read.
std::string processName(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// True when this user belongs to group `gid`, as primary or supplementary group.
bool inGroup(gid_t gid) {
    if (::getegid() == gid) return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    const int got = ::getgroups(n, groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(got, 0), gid) != groups.begin() + std::max(got, 0);
}

std::string accessDeniedCause(const std::string& device) {
    std::string cause = "access denied to " + device;
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || st.st_gid == 0 || inGroup(st.st_gid)) return cause;
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) return cause;
    const struct group* group = ::getgrgid(st.st_gid);
    if (!group) return cause;
    const struct passwd* user = ::getpwuid(::geteuid());
    const std::string userName = user ? user->pw_name : "$USER";
    const std::string groupName = group->gr_name;
    return cause + ": add the user to the " + groupName + " group (sudo usermod -aG " + groupName + ' ' + userName +
           ", then log in again)";
}

}  // namespace

std::string openFailureCause(const std::string& device, int err) {
    switch (err) {
    case EACCES:
    case EPERM: return accessDeniedCause(device);
    case ENOENT:
    case ENODEV:
    case ENXIO: return "no such device " + device;
    case EBUSY:
    case EWOULDBLOCK: {
        const auto owner = readLockOwner(lockFilePath(device), nullptr);
        if (!owner || *owner == 0 || *owner == ::getpid() || !processAlive(*owner)) return {};
        std::string cause = device + " in use by PID " + std::to_string(*owner);
        if (const std::string name = processName(*owner); !name.empty()) cause += " (" + name + ")";
        return cause;
    }
    default: return {};
    }
}

std::string lockFilePath(const std::string& device) {
    std::error_code ec;
    std::string path = std::filesystem::canonical(device, ec).string();
    if (ec || path.empty()) path = device;
    constexpr std::string_view kDev = "/dev/";
    std::string name = path.starts_with(kDev) ? path.substr(kDev.size()) : path;
    while (!name.empty() && name.front() == '/') name.erase(0, 1);
    for (char& c : name)
        if (c == '/') c = '_';
    return std::string(kLockFolder) + "/LCK.." + name;
}

int DeviceHold::open(const std::string& device) {
    release();
    failureErrno_ = 0;
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failureErrno_ = errno;
        return codeFromErrno(failureErrno_);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        failureErrno_ = errno;
        ::close(fd);
        return failureErrno_ == EWOULDBLOCK ? kPortInUse : codeFromErrno(failureErrno_);
    }
    bool taken = false;
    const std::string lock = lockFilePath(device);
    if (const int code = takeLockFile(lock, taken); code != 0) {
        failureErrno_ = EBUSY;
        ::close(fd);
        return code;
    }
    fd_ = fd;
    if (taken) lockFile_ = lock;
    // Not every device knows the exclusive mode; the flock and the lock file
    // still hold.
    tty::setExclusive(fd_, true);
    return 0;
}

int DeviceHold::release() {
    int err = 0;
    if (fd_ >= 0) {
        tty::setExclusive(fd_, false);
        if (::close(fd_) != 0) err = errno;
        fd_ = -1;
    }
    if (!lockFile_.empty()) {
        // Remove the lock file only while it is still this process's own.
        auto owner = readLockOwner(lockFile_, nullptr);
        if (owner && *owner == ::getpid()) ::unlink(lockFile_.c_str());
        lockFile_.clear();
    }
    return err;
}

}  // namespace vexil::ports::serial
