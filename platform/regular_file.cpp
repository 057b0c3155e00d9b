/*
 * Opens files without blocking and hands out a descriptor only after checking what it refers to.
 * The open functions share openChecked, which passes an opened descriptor to keepRegular and turns
 * a failed open into a reason through refusalOf. readRegularFile takes the same path, while
 * replaceFile fills a temporary file through writeAll and renames it into place.
 */
#include "platform/regular_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexil {

namespace {

FileRefusal refusalOf(int error, Links links) {
    if (error == ENOENT || error == ENOTDIR) return FileRefusal::Missing;
    // O_NOFOLLOW on a link gives ELOOP; O_NONBLOCK on a FIFO opened for
    // writing with no reader gives ENXIO, and so does a socket.
    if (error == ELOOP && links == Links::Refuse) return FileRefusal::Link;
    if (error == ENXIO || error == EISDIR || error == EOPNOTSUPP) return FileRefusal::NotRegular;
    // With Links::Follow, ELOOP ends here too: the links lead round in a circle or form too long a
    // chain.
    return FileRefusal::Unreadable;
}

// Keeps `fd` when it is a regular file, back in blocking mode.
int keepRegular(int fd, FileRefusal* why) {
    struct stat st {};
    // Asking the descriptor, not the name, makes sure that the object checked is the one used
    // later, even if the name changes in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (why) *why = FileRefusal::NotRegular;
        return -1;
    }
    // Non-blocking mode was needed only for the open and the check; the caller gets ordinary
    // blocking reads and writes.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (why) *why = FileRefusal::None;
    return fd;
}

int openChecked(int folderFd, const char* name, int flags, Links links, FileRefusal* why) {
    // O_NONBLOCK lets the open of a FIFO for reading return without a writer, and O_NOCTTY keeps a
    // terminal under the name from becoming the controlling one.
    flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == Links::Refuse) flags |= O_NOFOLLOW;
    int fd;
    do {
        fd = ::openat(folderFd, name, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (why) *why = refusalOf(errno, links);
        return -1;
    }
    return keepRegular(fd, why);
}

}  // namespace

std::string refusalText(FileRefusal why) {
    switch (why) {
    case FileRefusal::None: return "can be read";
    case FileRefusal::Missing: return "does not exist";
    case FileRefusal::Link: return "is a symbolic link, not the program's own file";
    case FileRefusal::NotRegular: return "is not a regular file (a FIFO, a device or a folder)";
    case FileRefusal::Unreadable: break;
    }
    return "cannot be read";
}

int openRegularFile(const std::filesystem::path& path, Links links, FileRefusal* why) {
    return openChecked(AT_FDCWD, path.c_str(), O_RDONLY, links, why);
}

int openRegularFileAt(int folderFd, const char* name, Links links, FileRefusal* why) {
    return openChecked(folderFd, name, O_RDONLY, links, why);
}

int openRegularFileForAppend(const std::filesystem::path& path, Links links, FileRefusal* why) {
    return openChecked(AT_FDCWD, path.c_str(), O_WRONLY | O_APPEND | O_CREAT, links, why);
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path, Links links, FileRefusal* why) {
    const int fd = openRegularFile(path, links, why);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            if (why) *why = FileRefusal::Unreadable;
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

bool writeAll(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // After a short write of 4 out of 10 bytes, the next round starts at offset 4 with 6 left.
        // A result of 0 has already ended the loop as a failure, since retrying might never
        // finish.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool replaceFile(const std::filesystem::path& path, std::string_view data) {
    const std::filesystem::path temp = path.string() + ".tmp";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The sync must come before the rename; otherwise a crash could leave the final name on
    // contents that never reached the disk.
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    // close stands first in the condition so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace vexil
