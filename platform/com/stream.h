// Streams and storages: where a control keeps its persisted properties.
//
//   memory stream   a growable byte buffer with a seek position
//   file stream     a file, written through a temporary file in the same
//                   folder and renamed over the old one at Commit (and when
//                   the last reference goes), so a crash never leaves half
//                   a file
//   memory storage  named streams (names compared exactly), as a compound
//                   document's storage holds them
//
// Methods that only a document's transaction or lock protocol needs
// (LockRegion, UnlockRegion, Revert on streams; sub-storages, element times,
// state bits, moving elements) answer STG_E_INVALIDFUNCTION or E_NOTIMPL.
// Stat fills the size and type and leaves the name null.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/com/unknown.h"

namespace vexil::com {

inline constexpr IID IID_ISequentialStream{
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
inline constexpr IID IID_IStream{0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IStorage{0x0000000B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Access modes (the platform's STGM values that this layer reads).
inline constexpr DWORD STGM_READ = 0x0;
inline constexpr DWORD STGM_WRITE = 0x1;
inline constexpr DWORD STGM_READWRITE = 0x2;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
inline constexpr DWORD STGM_CREATE = 0x1000;

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

inline constexpr DWORD STGTY_STORAGE = 1;
inline constexpr DWORD STGTY_STREAM = 2;
inline constexpr DWORD STATFLAG_DEFAULT = 0;
inline constexpr DWORD STATFLAG_NONAME = 1;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct STATSTG {
    LPOLESTR pwcsName;  ///< always null here
    DWORD type;
    std::uint64_t cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

class ISequentialStream : public IUnknown {
public:
    /// Reads up to `count` bytes; `read` (may be null) tells how many. S_OK
    /// also at the end (fewer bytes); S_FALSE when none were left.
    virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
    /// Writes `count` bytes at the position; `written` may be null.
    virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;

protected:
    ~ISequentialStream() = default;
};

class IStream : public ISequentialStream {
public:
    virtual HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) = 0;
    virtual HRESULT SetSize(std::uint64_t size) = 0;
    virtual HRESULT CopyTo(IStream* to, std::uint64_t count, std::uint64_t* read, std::uint64_t* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, DWORD type) = 0;
    virtual HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, DWORD type) = 0;
    virtual HRESULT Stat(STATSTG* out, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** out) = 0;

protected:
    ~IStream() = default;
};

class IEnumSTATSTG;
using SNB = OLECHAR**;

class IStorage : public IUnknown {
public:
    /// A new, empty stream `name` (STGM_CREATE replaces one that exists,
    /// else STG_E_FILEALREADYEXISTS).
    virtual HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD reserved1, DWORD reserved2, IStream** out) = 0;
    /// The stream `name` from its start; STG_E_FILENOTFOUND when missing.
    virtual HRESULT OpenStream(const OLECHAR* name, void* reserved1, DWORD mode, DWORD reserved2, IStream** out) = 0;
    virtual HRESULT CreateStorage(const OLECHAR* name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                  IStorage** out) = 0;
    virtual HRESULT OpenStorage(const OLECHAR* name, IStorage* priority, DWORD mode, SNB exclude, DWORD reserved,
                                IStorage** out) = 0;
    virtual HRESULT CopyTo(DWORD excludeCount, const IID* exclude, SNB excludeNames, IStorage* to) = 0;
    virtual HRESULT MoveElementTo(const OLECHAR* name, IStorage* to, const OLECHAR* newName, DWORD flags) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** out) = 0;
    virtual HRESULT DestroyElement(const OLECHAR* name) = 0;
    virtual HRESULT RenameElement(const OLECHAR* oldName, const OLECHAR* newName) = 0;
    virtual HRESULT SetElementTimes(const OLECHAR* name, const FILETIME* created, const FILETIME* accessed,
                                    const FILETIME* modified) = 0;
    virtual HRESULT SetClass(const CLSID& clsid) = 0;
    virtual HRESULT SetStateBits(DWORD bits, DWORD mask) = 0;
    virtual HRESULT Stat(STATSTG* out, DWORD flags) = 0;

protected:
    ~IStorage() = default;
};

template <>
struct InterfaceId<IStream> {
    static constexpr const IID& value = IID_IStream;
};
template <>
struct InterfaceId<IStorage> {
    static constexpr const IID& value = IID_IStorage;
};

/// A new memory stream holding `bytes`, positioned at its start (one reference).
IStream* newMemoryStream(std::string bytes = {});
/// The bytes of a memory stream made by newMemoryStream; nullopt for any other stream.
std::optional<std::string> memoryStreamBytes(IStream* stream);

/// A stream on a file. Reading (`mode` STGM_READ) opens the file as it is;
/// writing (STGM_WRITE or STGM_READWRITE, with STGM_CREATE) starts empty and
/// replaces the file at Commit or when the stream goes. Null, with the
/// reason in `result`, when the file cannot be opened (STG_E_FILENOTFOUND,
/// STG_E_ACCESSDENIED).
IStream* openFileStream(const std::filesystem::path& file, DWORD mode, HRESULT* result = nullptr);

/// A new memory storage without streams (one reference).
IStorage* newMemoryStorage();

}  // namespace vexil::com
