// The control's persistence: the property map's bytes (property_stream.h)
// in a stream (IPersistStreamInit), or in the stream "Contents" of a storage
// (IPersistStorage), and the dirty state they share.
#include "vexilstr/control/property_stream.h"
#include "vexilstr/control_object_class.h"

namespace vexil::str {

using namespace vexil::com;

namespace {
// Load and Save must agree on this name; after a change, storages saved earlier would no longer
// open.
constexpr const char16_t* kContents = u"Contents";
}  // namespace

// IPersist, IPersistStreamInit

HRESULT ControlObject::GetClassID(CLSID* out) {
    if (!out) return E_POINTER;
    *out = CLSID_VexilStringUpdateCtrl;
    return S_OK;
}

HRESULT ControlObject::IsDirty() { return control_.isDirty() ? S_OK : S_FALSE; }

HRESULT ControlObject::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    // The reader succeeds only when the full count arrives. A stream may report success at its end
    // with fewer bytes, so asking for 4 and getting 3 must count as a failed read.
    const LoadOutcome out = loadProperties(control_, [stream](void* buffer, std::size_t n) {
        ULONG got = 0;
        return succeeded(stream->Read(buffer, static_cast<ULONG>(n), &got)) && got == n;
    });
    switch (out.status) {
    case LoadStatus::Ok: return S_OK;
    case LoadStatus::ShortRead: return STG_E_READFAULT;
    case LoadStatus::BadFormat: return E_FAIL;
    case LoadStatus::Refused: return report(out.refused);
    }
    return E_FAIL;
}

// The properties are serialised in memory first and go out in a single Write. The dirty flag is
// cleared only once all bytes are written, so a failed or short write leaves the control dirty and
// the save can be tried again.
HRESULT ControlObject::Save(IStream* stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    const std::string bytes = saveProperties(control_);
    ULONG written = 0;
    const HRESULT h = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (failed(h)) return h;
    if (written != bytes.size()) return STG_E_WRITEFAULT;
    if (clearDirty) control_.setDirty(false);
    return S_OK;
}

// Serialises everything just to measure it, so the size is exact for the present values and may be
// outdated once a property changes.
HRESULT ControlObject::GetSizeMax(std::uint64_t* size) {
    if (!size) return E_POINTER;
    *size = saveProperties(control_).size();
    return S_OK;
}

// Touches only the dirty flag; the property values stay as they are.
HRESULT ControlObject::InitNew() {
    control_.setDirty(false);
    return S_OK;
}

// IPersistStorage

HRESULT ControlObject::InitNew(IStorage* storage) {
    if (!storage) return E_POINTER;
    return InitNew();
}

HRESULT ControlObject::Load(IStorage* storage) {
    if (!storage) return E_POINTER;
    Ref<IStream> s;
    if (HRESULT h = storage->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, s.put()); failed(h))
        return h;
    return Load(s.get());
}

HRESULT ControlObject::Save(IStorage* storage, BOOL) {
    if (!storage) return E_POINTER;
    Ref<IStream> s;
    // STGM_CREATE replaces an existing stream, so a shorter save leaves no tail of the previous
    // one behind.
    if (HRESULT h = storage->CreateStream(kContents, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, s.put());
        failed(h))
        return h;
    // The 1 clears the dirty flag after a complete write, whatever the ignored BOOL says.
    return Save(s.get(), 1);
}

// Load and Save hold their stream only in a local Ref and keep no storage, so there is nothing to
// reopen here or to let go in HandsOffStorage.
HRESULT ControlObject::SaveCompleted(IStorage*) { return S_OK; }

HRESULT ControlObject::HandsOffStorage() { return S_OK; }

}  // namespace vexil::str
