/*
 * Loads and saves one small file whole, refusing anything but a regular file. Loading checks the
 * path, opens it, checks the open file again and reads under a size cap. Saving fills a temporary
 * neighbour, syncs it and renames it over the target, so a reader sees either the old content or
 * the new.
 */
#include "vexilstr/program/stored_control.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexil::str::host {

namespace {

std::string systemText(int err) { return std::strerror(err); }

std::string kindOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

std::optional<std::string> readStoredControl(const std::filesystem::path& file, std::string& error) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        error = systemText(errno);
        return std::nullopt;
    }
    auto refused = [&error](const struct stat& s) {
        if (!S_ISREG(s.st_mode)) error = kindOf(s) + ", not a stored control";
        else if (static_cast<std::uintmax_t>(s.st_size) > kMaxStoredBytes)
            error = "larger than " + std::to_string(kMaxStoredBytes / 1024) + " KiB, not a stored control";
        else return false;
        return true;
    };
    if (refused(st)) return std::nullopt;
    // Non-blocking, so a file swapped for a FIFO since the look cannot hang the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = systemText(errno);
        return std::nullopt;
    }
    std::string bytes;
    // The path may name another file by now, so the checks run again on the descriptor, which
    // stays with one file whatever happens to the name.
    if (::fstat(fd, &st) != 0 || refused(st)) {
        if (error.empty()) error = systemText(errno);
        ::close(fd);
        return std::nullopt;
    }
    char buffer[4096];
    // The loop goes on at exactly the cap: after 65536 bytes, only one more read can tell the end
    // of the file from further growth.
    while (bytes.size() <= kMaxStoredBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = systemText(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (bytes.size() > kMaxStoredBytes) {  // it grew while read
        error = "larger than " + std::to_string(kMaxStoredBytes / 1024) + " KiB, not a stored control";
        return std::nullopt;
    }
    return bytes;
}

bool writeStoredControl(const std::filesystem::path& file, const std::string& bytes, std::string& error) {
    std::filesystem::path target = file;
    struct stat st {};
    bool exists = false;
    if (::stat(file.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error = kindOf(st) + ": nothing written";
            return false;
        }
        exists = true;
        std::error_code ec;
        target = std::filesystem::canonical(file, ec);  // a symbolic link keeps pointing at the file
        if (ec) {
            error = ec.message();
            return false;
        }
    } else if (errno != ENOENT) {
        error = systemText(errno);
        return false;
    }
    // A rename works only within one file system, hence the target's own folder; a bare file name
    // has no parent and uses the current folder.
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    std::mt19937 gen{std::random_device{}()};
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir / ("." + target.filename().string() + "." + std::to_string(gen()) + ".tmp");
        // O_EXCL makes a taken name fail with EEXIST, which draws another number; other errors end
        // the attempts. A replacement stays at 0600 until it gets the old file's mode, while a new
        // file gets 0666 less the umask.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = systemText(errno);
        return false;
    }
    bool ok = true;
    // A write may take fewer bytes than asked, so done advances by what was accepted. Empty input
    // skips the loop and leaves an empty file.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    if (ok && exists) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    // The data must reach the disk before the rename gives it the target's name; otherwise a crash
    // could leave an empty or partial file there.
    ok = ok && ::fsync(fd) == 0;
    const int err = errno;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        error = systemText(errno ? errno : err);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace vexil::str::host
