// Who hears of the control's changes: the property-notify sinks of its one
// connection point (IConnectionPointContainer), the data advise sinks
// (IDataObject, told when Enabled changes) and the view's sink; and the
// logic's events that reach them.
#include "vexilstr/control_object_class.h"

namespace vexil::str {

using namespace vexil::com;

// Serves both the data sinks and the object sinks. The two lists draw their cookies from one
// counter, nextCookie_, so callers of both see a single sequence. The cookie is zeroed before the
// sink is checked, so a refused null sink leaves 0 behind.
HRESULT ControlObject::addSink(Sinks& sinks, IAdviseSink* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_INVALIDARG;
    *cookie = nextCookie_++;
    sinks.emplace_back(*cookie, Ref<IAdviseSink>::share(sink));
    return S_OK;
}

HRESULT ControlObject::dropSink(Sinks& sinks, DWORD cookie) {
    for (auto it = sinks.begin(); it != sinks.end(); ++it)
        if (it->first == cookie) {
            // The reference is moved out first, so the sink's Release runs when this scope ends,
            // after the erase. A sink that calls back into the control while being released then
            // finds the list already consistent.
            Ref<IAdviseSink> gone = std::move(it->second);
            sinks.erase(it);
            return S_OK;
        }
    return OLE_E_NOCONNECTION;
}

// ControlEvents

bool ControlObject::requestEdit(std::int32_t id) {
    bool allowed = true;
    propertySinks_.forEach([&](IUnknown& s) {
        // Only S_FALSE vetoes the edit; a sink that answers with an error code counts as
        // consenting. A veto does not end the round.
        if (static_cast<IPropertyNotifySink&>(s).OnRequestEdit(id) == S_FALSE) allowed = false;
    });
    return allowed;
}

void ControlObject::changed(std::int32_t id) {
    propertySinks_.forEach([id](IUnknown& s) { static_cast<IPropertyNotifySink&>(s).OnChanged(id); });
}

void ControlObject::viewChanged() {
    // The temporary Ref holds the sink for the length of the call, since the callback may replace
    // viewSink_ through SetAdvise.
    if (viewSink_) Ref<IAdviseSink>(viewSink_)->OnViewChange(DVASPECT_CONTENT, -1);
}

void ControlObject::dataChanged() {
    // Walks a copy, because a callback may advise or unadvise and so change dataSinks_ under the
    // loop. The copy also holds a reference to each sink, so one dropped during the round is still
    // called in it.
    const auto sinks = dataSinks_;
    for (const auto& entry : sinks) entry.second->OnDataChange(nullptr, nullptr);
}

// IConnectionPointContainer: one point, for IPropertyNotifySink.

HRESULT ControlObject::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    IConnectionPoint* points[] = {&propertySinks_};
    *out = newConnectionPointEnum(points);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ControlObject::FindConnectionPoint(const IID& iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (isNull(&iid)) return E_POINTER;
    if (!(iid == IID_IPropertyNotifySink)) return CONNECT_E_NOCONNECTION;
    // The caller receives a counted reference and must release it.
    propertySinks_.AddRef();
    *out = &propertySinks_;
    return S_OK;
}

// IDataObject: only the advise sinks.

HRESULT ControlObject::GetData(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT ControlObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT ControlObject::QueryGetData(FORMATETC*) { return E_NOTIMPL; }

HRESULT ControlObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }

HRESULT ControlObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT ControlObject::EnumFormatEtc(DWORD, IEnumFORMATETC** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

// The format and the advise flags are ignored, so a sink cannot narrow what it is told.
HRESULT ControlObject::DAdvise(FORMATETC*, DWORD, IAdviseSink* sink, DWORD* cookie) {
    return addSink(dataSinks_, sink, cookie);
}

HRESULT ControlObject::DUnadvise(DWORD cookie) { return dropSink(dataSinks_, cookie); }

HRESULT ControlObject::EnumDAdvise(IEnumSTATDATA** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

}  // namespace vexil::str
