// Opening a job's file for sending. The folder and the file are what the
// run finds when the file's turn comes, not what was there when the job was
// queued: anything but a regular file in a real job folder (a symbolic link,
// a FIFO, a device, a folder) counts as a file that cannot be opened, and no
// open ever waits on a peer.
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <memory>
#include <streambuf>
#include <string_view>

#include <sys/types.h>

namespace vexil::txhub {

/// An opened job file: its bytes as a stream or read at a position, its
/// descriptor (a link may send a stretch from the file's own pages), its
/// identity and its size at the moment it was opened.
class JobFile {
public:
    JobFile() = default;
    ~JobFile();
    JobFile(const JobFile&) = delete;
    JobFile& operator=(const JobFile&) = delete;

    /// Opens `name` inside `folder` without following a link in either and
    /// without blocking; true only for a regular file.
    bool open(const std::filesystem::path& folder, std::string_view name);
    bool isOpen() const { return fd_ >= 0; }
    void close();

    std::istream& stream() { return stream_; }
    /// The stream's position: where its next byte is read from.
    long position();
    /// Reads up to `length` bytes from `at` into `into` without moving the
    /// stream; fewer only at the end of the file or on a read error.
    std::size_t readAt(long at, char* into, std::size_t length) const;
    /// The open file's descriptor (-1 when closed); still owned by the file.
    int descriptor() const { return fd_; }
    long size() const { return size_; }

    /// True while `path` is still this very file (same device and inode):
    /// a file renamed over it during the send is another file.
    bool isStillAt(const std::filesystem::path& path) const;

private:
    class Buffer final : public std::streambuf {
    public:
        void attach(int fd) {
            fd_ = fd;
            setg(data_, data_, data_);
        }

    protected:
        int_type underflow() override;
        pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override;
        pos_type seekpos(pos_type pos, std::ios_base::openmode mode) override;

    private:
        int fd_ = -1;
        /// Small: the stream serves a file's head (its header, the error
        /// check) and whole reads, while the sending reads at offsets
        /// (readAt); many links sent at once each hold one.
        char data_[8 * 1024];
    };

    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    long size_ = 0;
    std::unique_ptr<Buffer> buffer_ = std::make_unique<Buffer>();
    std::istream stream_{buffer_.get()};
};

}  // namespace vexil::txhub
