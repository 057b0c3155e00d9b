/*
 * Implements in-memory streams, file streams and storages on one shared byte buffer type. A stream
 * pairs a buffer with its own position, so clones and repeated opens see the same bytes but move
 * independently. A file stream is a memory stream with a path: opening to read loads the whole
 * file, and written bytes reach the disk through replaceFile, at Commit or from the destructor. A
 * storage maps names to buffers and hands out streams on them, so a write through an opened stream
 * is in the storage at once. The factory functions at the end return these objects behind their
 * interfaces.
 */
#include "platform/com/stream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexil::com {

namespace {

// Bytes shared by a stream and its clones (and a storage's entry).
using Buffer = std::shared_ptr<std::string>;

// Holds a share of the buffer, not a copy, so the bytes outlive a storage entry that is removed
// while a stream on it is open. The position and the write permission belong to each object.
class MemoryStream : public RefCounted<MemoryStream, IStream> {
public:
    // Release deletes the object; the destructor is for it alone.
    template <class, class...>
    friend class vexil::com::RefCounted;
    explicit MemoryStream(Buffer data, std::uint64_t pos = 0) : data_(std::move(data)), pos_(pos) {}

    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        // The comma expression clears the output first and then returns E_POINTER, so a failing
        // query leaves no stale pointer with the caller.
        if (isNull(&iid)) return *out = nullptr, E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
            *out = static_cast<IStream*>(this);
            // The pointer handed out carries its own reference, which the caller must release.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
        if (read) *read = 0;
        // A null buffer is accepted when count is zero, because no byte is then touched.
        if (!buffer && count) return STG_E_INVALIDPOINTER;
        const std::uint64_t size = data_->size();
        // Clamps the request to what remains. With 10 bytes and position 8, a read of 5 gives 2
        // and S_OK, and the next one gives 0 and S_FALSE. The first test also keeps the unsigned
        // subtraction from wrapping when Seek or SetSize has left the position past the end.
        const std::uint64_t n = pos_ >= size ? 0 : std::min<std::uint64_t>(count, size - pos_);
        if (n) std::memcpy(buffer, data_->data() + pos_, n);
        pos_ += n;
        if (read) *read = static_cast<ULONG>(n);
        // A request for zero bytes is S_OK even at the end, since nothing was asked for.
        return (n == 0 && count > 0) ? S_FALSE : S_OK;
    }
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
        if (written) *written = 0;
        if (!buffer && count) return STG_E_INVALIDPOINTER;
        if (!writable_) return STG_E_ACCESSDENIED;
        try {
            // Grows the buffer only when the write passes its end, so overwriting in the middle
            // keeps the tail. A gap left by an earlier Seek is filled with zero bytes: size 4,
            // position 6 and count 2 give size 8, with bytes 4 and 5 zero.
            if (data_->size() < pos_ + count) data_->resize(pos_ + count);
        } catch (const std::exception&) {
            return E_OUTOFMEMORY;
        }
        // Runs after the resize, which may move the storage, so the data pointer must be fetched
        // here and not earlier.
        if (count) std::memcpy(data_->data() + pos_, buffer, count);
        pos_ += count;
        if (written) *written = count;
        return S_OK;
    }
    // Works out a signed base from the origin and adds the move. With size 10, a move of -3 from
    // the end gives position 7. A target before the start is refused and leaves the position as it
    // was; one past the end is accepted, and the buffer grows only at the next Write.
    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) override {
        std::int64_t base = 0;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(pos_); break;
        case STREAM_SEEK_END: base = static_cast<std::int64_t>(data_->size()); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        if (base + move < 0) return STG_E_INVALIDFUNCTION;
        pos_ = static_cast<std::uint64_t>(base + move);
        if (newPosition) *newPosition = pos_;
        return S_OK;
    }
    HRESULT SetSize(std::uint64_t size) override {
        if (!writable_) return STG_E_ACCESSDENIED;
        try {
            // Growth adds zero bytes and shrinking drops the tail, for every stream sharing the
            // buffer. The position stays put, so after shrinking below it Read finds nothing.
            data_->resize(size);
        } catch (const std::exception&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    HRESULT CopyTo(IStream* to, std::uint64_t count, std::uint64_t* read, std::uint64_t* written) override {
        if (!to) return STG_E_INVALIDPOINTER;
        const std::uint64_t size = data_->size();
        // Uses the same clamp as Read, so a count above the remainder means the rest of the
        // stream.
        const std::uint64_t n = pos_ >= size ? 0 : std::min<std::uint64_t>(count, size - pos_);
        ULONG w = 0;
        const HRESULT h = to->Write(data_->data() + pos_, static_cast<ULONG>(n), &w);
        pos_ += n;
        if (read) *read = n;
        if (written) *written = w;
        return h;
    }
    // Writes go straight into the shared buffer, so nothing is pending here; FileStream overrides
    // this to reach the disk.
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(std::uint64_t, std::uint64_t, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(std::uint64_t, std::uint64_t, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* out, DWORD) override {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = STATSTG{};
        out->type = STGTY_STREAM;
        out->cbSize = data_->size();
        out->grfMode = writable_ ? STGM_READWRITE : STGM_READ;
        return S_OK;
    }
    HRESULT Clone(IStream** out) override {
        if (!out) return STG_E_INVALIDPOINTER;
        // The clone shares the buffer and starts at the current position; later seeks on either
        // stream don't affect the other.
        auto* c = new (std::nothrow) MemoryStream(data_, pos_);
        if (!c) return E_OUTOFMEMORY;
        // The constructor makes streams writable, so the permission must be carried over or a
        // clone of a read-only stream would accept writes.
        c->writable_ = writable_;
        *out = c;
        return S_OK;
    }

    const Buffer& data() const { return data_; }
    void setWritable(bool w) { writable_ = w; }

protected:
    virtual ~MemoryStream() = default;

private:
    Buffer data_;
    std::uint64_t pos_;
    bool writable_ = true;
};

// Writes `bytes` as the whole file, through a temporary file renamed over it.
HRESULT replaceFile(const std::filesystem::path& file, const std::string& bytes) {
    // The temporary file sits in the target's own folder because rename can't cross file systems.
    // A path without a parent gives a name in the current folder. The string must be modifiable,
    // as mkstemp replaces the X characters in place.
    std::string tmpl = (file.has_parent_path() ? file.parent_path() / ".stream-XXXXXX" : ".stream-XXXXXX").string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return STG_E_ACCESSDENIED;
    std::size_t done = 0;
    // One write call may take only part of the data: if the first of 10 bytes' worth takes 6, the
    // next asks for the remaining 4. Empty content skips the loop and produces an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted call wrote nothing, so it is repeated and not treated as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmpl.c_str());
            return STG_E_WRITEFAULT;
        }
        done += static_cast<std::size_t>(n);
    }
    // The contents are flushed before the rename, so that the final name doesn't come to refer to
    // data that never reached the disk. Close counts too, since some file systems report write
    // errors only there.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmpl.c_str());
        return STG_E_WRITEFAULT;
    }
    ::chmod(tmpl.c_str(), 0644);
    // The rename swaps the name in one step, so a reader opens either the old file or the whole
    // new one. It comes after the chmod because mkstemp creates the file for its owner alone.
    if (std::rename(tmpl.c_str(), file.c_str()) != 0) {
        ::unlink(tmpl.c_str());
        return STG_E_ACCESSDENIED;
    }
    return S_OK;
}

// A memory stream that a file gave, or that replaces a file when committed.
class FileStream final : public MemoryStream {
public:
    // The writing flag both allows Write on the buffer and lets the stream replace its file; a
    // reading stream does neither.
    FileStream(Buffer data, std::filesystem::path file, bool writing)
        : MemoryStream(std::move(data)), file_(std::move(file)), writing_(writing) {
        setWritable(writing);
    }
    HRESULT Commit(DWORD) override {
        if (!writing_) return S_OK;
        const HRESULT h = replaceFile(file_, *data());
        // A successful commit spares the destructor a second replacement. After a failed one the
        // flag stays set, and the destructor tries again.
        if (succeeded(h)) dirtyAtClose_ = false;
        return h;
    }
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
        // Marks the stream before the write is attempted, so data written after a Commit is saved
        // again when the last reference goes.
        dirtyAtClose_ = true;
        return MemoryStream::Write(buffer, count, written);
    }

private:
    // The result of this last save can't be reported, so a caller that needs to know whether the
    // file was written must call Commit.
    ~FileStream() override {
        if (writing_ && dirtyAtClose_) replaceFile(file_, *data());
    }
    std::filesystem::path file_;
    bool writing_;
    // Starts true so that a stream opened for writing still replaces its file when nothing was
    // written; with STGM_CREATE that leaves an empty file.
    bool dirtyAtClose_ = true;
};

// Entries and opened streams share buffers, which is why Commit has nothing to do. Removing or
// replacing an entry only drops the storage's share, and streams already open keep theirs.
class MemoryStorage final : public RefCounted<MemoryStorage, IStorage> {
public:
    // Release deletes the object; the destructor is for it alone.
    template <class, class...>
    friend class vexil::com::RefCounted;
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        if (isNull(&iid)) return *out = nullptr, E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IStorage) {
            *out = static_cast<IStorage*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStream** out) override {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!name || !*name) return STG_E_INVALIDNAME;
        const std::u16string key(name);
        auto it = streams_.find(key);
        if (it != streams_.end() && !(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
        Buffer data = std::make_shared<std::string>();
        // With STGM_CREATE an existing name is pointed at a fresh buffer. The old one isn't
        // cleared, so streams opened on it earlier keep their contents.
        streams_[key] = data;
        *out = new (std::nothrow) MemoryStream(data);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT OpenStream(const OLECHAR* name, void*, DWORD mode, DWORD, IStream** out) override {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (!name) return STG_E_INVALIDNAME;
        auto it = streams_.find(std::u16string(name));
        if (it == streams_.end()) return STG_E_FILENOTFOUND;
        auto* s = new (std::nothrow) MemoryStream(it->second);
        if (!s) return E_OUTOFMEMORY;
        // STGM_READ is zero, so reading is recognised by the absence of both write bits.
        s->setWritable((mode & (STGM_WRITE | STGM_READWRITE)) != 0);
        *out = s;
        return S_OK;
    }
    HRESULT CreateStorage(const OLECHAR*, DWORD, DWORD, DWORD, IStorage** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT OpenStorage(const OLECHAR*, IStorage*, DWORD, SNB, DWORD, IStorage** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // Copies each stream's bytes into the target, replacing streams of the same name and leaving
    // its others alone. The first failure stops the loop, and what was copied before it stays in
    // the target.
    HRESULT CopyTo(DWORD, const IID*, SNB, IStorage* to) override {
        if (!to) return STG_E_INVALIDPOINTER;
        for (const auto& [name, data] : streams_) {
            Ref<IStream> s;
            if (HRESULT h = to->CreateStream(name.c_str(), STGM_CREATE | STGM_READWRITE, 0, 0, s.put()); failed(h))
                return h;
            if (HRESULT h = s->Write(data->data(), static_cast<ULONG>(data->size()), nullptr); failed(h)) return h;
        }
        return S_OK;
    }
    HRESULT MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT DestroyElement(const OLECHAR* name) override {
        if (!name) return STG_E_INVALIDNAME;
        return streams_.erase(std::u16string(name)) ? S_OK : STG_E_FILENOTFOUND;
    }
    HRESULT RenameElement(const OLECHAR* oldName, const OLECHAR* newName) override {
        if (!oldName || !newName || !*newName) return STG_E_INVALIDNAME;
        auto it = streams_.find(std::u16string(oldName));
        if (it == streams_.end()) return STG_E_FILENOTFOUND;
        // The old name is still in the map here, so renaming a stream to its own name is refused
        // as well.
        if (streams_.count(std::u16string(newName))) return STG_E_FILEALREADYEXISTS;
        // Takes a share of the buffer before the erase, which invalidates the iterator and would
        // otherwise free the bytes.
        Buffer data = it->second;
        streams_.erase(it);
        streams_[std::u16string(newName)] = data;
        return S_OK;
    }
    HRESULT SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*, const FILETIME*) override {
        return E_NOTIMPL;
    }
    HRESULT SetClass(const CLSID& clsid) override {
        if (isNull(&clsid)) return E_POINTER;
        clsid_ = clsid;
        return S_OK;
    }
    HRESULT SetStateBits(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* out, DWORD) override {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = STATSTG{};
        out->type = STGTY_STORAGE;
        out->clsid = clsid_;
        out->grfMode = STGM_READWRITE;
        return S_OK;
    }

private:
    ~MemoryStorage() = default;
    std::map<std::u16string, Buffer> streams_;
    CLSID clsid_ = GUID_NULL;
};

}  // namespace

// Null means that allocating either the buffer or the stream failed; no exception for that leaves
// the function.
IStream* newMemoryStream(std::string bytes) {
    try {
        return new MemoryStream(std::make_shared<std::string>(std::move(bytes)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::optional<std::string> memoryStreamBytes(IStream* stream) {
    // A null stream fails the cast and gives nullopt. FileStream derives from MemoryStream, so it
    // passes too. The result is a copy, unaffected by later writes.
    auto* m = dynamic_cast<MemoryStream*>(stream);
    if (!m) return std::nullopt;
    return *m->data();
}

IStream* openFileStream(const std::filesystem::path& file, DWORD mode, HRESULT* result) {
    auto fail = [result](HRESULT h) -> IStream* {
        if (result) *result = h;
        return nullptr;
    };
    const bool writing = (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
    Buffer data;
    try {
        data = std::make_shared<std::string>();
        // Reading, and writing without STGM_CREATE, start from the file's present contents, so the
        // file must exist. Only the creating mode starts with an empty buffer.
        if (!writing || !(mode & STGM_CREATE)) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::error_code ec;
                // The error-code overload of exists doesn't throw for file system errors; it
                // serves to tell a missing file from one that can't be opened.
                return fail(std::filesystem::exists(file, ec) ? STG_E_ACCESSDENIED : STG_E_FILENOTFOUND);
            }
            // The whole file is read now, so later changes on disk don't show in the stream.
            data->assign(std::istreambuf_iterator<char>(in), {});
        } else {
            // A writer must be able to put its file there: find out now, not at the end.
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            // O_CREAT makes a missing file, so ENOENT here points to a missing folder. The open
            // doesn't truncate: old contents stay until the replacement, while a new path gets an
            // empty file at once.
            if (fd < 0) return fail(errno == ENOENT ? STG_E_FILENOTFOUND : STG_E_ACCESSDENIED);
            ::close(fd);
        }
        auto* s = new FileStream(data, file, writing);
        if (result) *result = S_OK;
        return s;
    } catch (const std::bad_alloc&) {
        return fail(E_OUTOFMEMORY);
    }
}

IStorage* newMemoryStorage() { return new (std::nothrow) MemoryStorage; }

}  // namespace vexil::com
