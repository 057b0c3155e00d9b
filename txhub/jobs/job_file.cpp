/*
 * Opens a job's file relative to its folder's descriptor and serves it in two ways: as a stream
 * over a small buffer, and by reads at a given position. The stream moves the descriptor's offset,
 * which runs ahead of the reader by the bytes still buffered. Positioned reads leave that offset
 * alone, so the two ways can be mixed.
 */
#include "txhub/jobs/job_file.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/regular_file.h"

namespace vexil::txhub {

JobFile::~JobFile() { close(); }

bool JobFile::open(const std::filesystem::path& folder, std::string_view name) {
    close();
    // The file is opened relative to this descriptor, so replacing the folder's path after this
    // point cannot lead to another folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return false;
    const std::string file(name);
    const int fd = openRegularFileAt(dir, file.c_str(), Links::Refuse);
    ::close(dir);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    size_ = static_cast<long>(st.st_size);
    buffer_->attach(fd_);
    // Reading the previous file to its end may have left eofbit and failbit set, and the stream
    // would then refuse to read the new one.
    stream_.clear();
    return true;
}

void JobFile::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    buffer_->attach(-1);
}

long JobFile::position() {
    if (fd_ < 0) return 0;
    // tellg() gives -1 while failbit is set, so the state is cleared first.
    stream_.clear();
    const std::streamoff at = stream_.tellg();
    return at < 0 ? 0 : static_cast<long>(at);
}

std::size_t JobFile::readAt(long at, char* into, std::size_t length) const {
    std::size_t got = 0;
    while (fd_ >= 0 && got < length) {
        // A short read is continued: with 60 of 100 bytes got, the next pass asks for 40 at `at` +
        // 60.
        const ssize_t n = ::pread(fd_, into + got, length - got, static_cast<off_t>(at) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

bool JobFile::isStillAt(const std::filesystem::path& path) const {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == dev_ && st.st_ino == ino_;
}

JobFile::Buffer::int_type JobFile::Buffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (fd_ < 0) return traits_type::eof();
    ssize_t n;
    do {
        n = ::read(fd_, data_, sizeof data_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return traits_type::eof();
    setg(data_, data_, data_ + n);
    return traits_type::to_int_type(*gptr());
}

JobFile::Buffer::pos_type JobFile::Buffer::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) {
    if (fd_ < 0) return pos_type(off_type(-1));
    const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::end ? SEEK_END : SEEK_CUR;
    // The bytes read ahead but not taken yet are not past the position.
    if (dir == std::ios_base::cur) off -= egptr() - gptr();
    // With 8192 bytes read and 100 taken, tellg() comes in with 0 from the current position; `off`
    // becomes -8092 and the offset lands on 100.
    const off_t at = ::lseek(fd_, static_cast<off_t>(off), whence);
    // The buffered bytes no longer match the moved offset, so the next underflow() has to read
    // afresh.
    setg(data_, data_, data_);
    if (at < 0) return pos_type(off_type(-1));
    return pos_type(static_cast<off_type>(at));
}

JobFile::Buffer::pos_type JobFile::Buffer::seekpos(pos_type pos, std::ios_base::openmode mode) {
    return seekoff(off_type(pos), std::ios_base::beg, mode);
}

}  // namespace vexil::txhub
