// The control as an embedded object: its client site, user type, misc
// status and advise sinks (IOleObject), and its extent, which is fixed: the
// control sizes itself and refuses any other (IOleObject, IQuickActivate).
#include "platform/com/bstr.h"
#include "vexilstr/control_object_class.h"

namespace vexil::str {

using namespace vexil::com;

// The one source of the extent for IOleObject, IQuickActivate and the IViewObject family, so a
// container gets the same answer whichever interface it asks. Only the content aspect has an
// extent.
HRESULT ControlObject::extentOut(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
    *size = SIZEL{kExtentHimetric, kExtentHimetric};
    return S_OK;
}

HRESULT ControlObject::refuseExtent(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
    // Setting the size the control already has succeeds, so a container may hand back what it got
    // from GetExtent. Both sides must match exactly: a width one unit larger fails with E_FAIL,
    // and nothing is stored in either case.
    if (size->cx == kExtentHimetric && size->cy == kExtentHimetric) return S_OK;
    return E_FAIL;
}

// IOleObject

HRESULT ControlObject::SetClientSite(IOleClientSite* site) {
    site_ = Ref<IOleClientSite>::share(site);
    return S_OK;
}

// Copying site_ takes a new reference and detach hands that one to the caller, while the control
// keeps its own. Without a site the caller gets null and still S_OK.
HRESULT ControlObject::GetClientSite(IOleClientSite** out) {
    if (!out) return E_POINTER;
    *out = Ref<IOleClientSite>(site_).detach();
    return S_OK;
}

HRESULT ControlObject::SetHostNames(LPCOLESTR, LPCOLESTR) { return E_NOTIMPL; }

HRESULT ControlObject::Close(DWORD) { return E_NOTIMPL; }

HRESULT ControlObject::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

HRESULT ControlObject::GetMoniker(DWORD, DWORD, IMoniker** out) {
    // Cleared even though the call fails, so a caller that tests or releases the pointer does not
    // meet a stale value. The other unimplemented calls with an interface out-pointer do the same.
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlObject::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

HRESULT ControlObject::GetClipboardData(DWORD, IDataObject** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlObject::DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, const RECT*) { return E_NOTIMPL; }

HRESULT ControlObject::EnumVerbs(IEnumOLEVERB** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlObject::Update() { return E_NOTIMPL; }

HRESULT ControlObject::IsUpToDate() { return E_NOTIMPL; }

HRESULT ControlObject::GetUserClassID(CLSID* out) { return GetClassID(out); }

// The requested form of the name is ignored, so full, short and application names are all
// kDescription. The string is a fresh task allocation that the caller frees.
HRESULT ControlObject::GetUserType(DWORD, LPOLESTR* out) {
    if (!out) return E_POINTER;
    OLECHAR* s = taskString(kDescription);
    if (!s) return E_OUTOFMEMORY;
    *out = s;
    return S_OK;
}

HRESULT ControlObject::SetExtent(DWORD aspect, SIZEL* size) { return refuseExtent(aspect, size); }

HRESULT ControlObject::GetExtent(DWORD aspect, SIZEL* size) { return extentOut(aspect, size); }

HRESULT ControlObject::Advise(IAdviseSink* sink, DWORD* cookie) { return addSink(objectSinks_, sink, cookie); }

// Searches objectSinks_ only: a cookie unknown to that list gives OLE_E_NOCONNECTION and leaves
// the data sinks alone.
HRESULT ControlObject::Unadvise(DWORD cookie) { return dropSink(objectSinks_, cookie); }

HRESULT ControlObject::EnumAdvise(IEnumSTATDATA** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

// The aspect is ignored, so the same status bits are reported for each one.
HRESULT ControlObject::GetMiscStatus(DWORD, DWORD* status) {
    if (!status) return E_POINTER;
    *status = kMiscStatus;
    return S_OK;
}

HRESULT ControlObject::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// IQuickActivate

HRESULT ControlObject::QuickActivate(QACONTAINER*, QACONTROL*) { return E_NOTIMPL; }

// This interface passes no aspect, so the content aspect is filled in to satisfy the check in
// refuseExtent.
HRESULT ControlObject::SetContentExtent(SIZEL* size) { return refuseExtent(DVASPECT_CONTENT, size); }

HRESULT ControlObject::GetContentExtent(SIZEL* size) { return extentOut(DVASPECT_CONTENT, size); }

}  // namespace vexil::str
