// The control object: one C++ object with one table pointer per interface
// of the platform's control, over the control's logic (StringUpdateControl).
//
// Methods that only an embedding container of the original platform calls
// (in-place activation, windows, accelerators, mnemonics, monikers, verbs,
// clipboard data, palettes) answer E_NOTIMPL; the rest work as the
// interfaces say.
#include "vexilstr/control_object.h"

#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/com/error_info.h"
#include "platform/com/ole.h"
#include "platform/com/variant.h"
#include "platform/poll_loop.h"
#include "vexilstr/control/control_texts.h"
#include "vexilstr/control/property_stream.h"
#include "vexilstr/control/string_update_control.h"
#include "vexilstr/links/system_links.h"
#include "vexilstr/module.h"
#include "vexilstr/toolbox_bitmap.h"
#include "vexilstr/type_library.h"
#include "vexilstr/vexilstr.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace vexil::str {

using namespace vexil::com;

const AnsweredInterface kAnsweredInterfaces[22] = {
    {&IID_IVexilStringUpdateCtrl, "IVexilStringUpdateCtrl"},
    {&IID_IDispatch, "IDispatch"},
    {&IID_IViewObjectEx, "IViewObjectEx"},
    {&IID_IViewObject2, "IViewObject2"},
    {&IID_IViewObject, "IViewObject"},
    {&IID_IOleInPlaceObjectWindowless, "IOleInPlaceObjectWindowless"},
    {&IID_IOleInPlaceObject, "IOleInPlaceObject"},
    {&IID_IOleWindow, "IOleWindow"},
    {&IID_IOleInPlaceActiveObject, "IOleInPlaceActiveObject"},
    {&IID_IOleControl, "IOleControl"},
    {&IID_IOleObject, "IOleObject"},
    {&IID_IPersistStreamInit, "IPersistStreamInit"},
    {&IID_IPersist, "IPersist"},
    {&IID_ISupportErrorInfo, "ISupportErrorInfo"},
    {&IID_IConnectionPointContainer, "IConnectionPointContainer"},
    {&IID_ISpecifyPropertyPages, "ISpecifyPropertyPages"},
    {&IID_IQuickActivate, "IQuickActivate"},
    {&IID_IPersistStorage, "IPersistStorage"},
    {&IID_IDataObject, "IDataObject"},
    {&IID_IProvideClassInfo, "IProvideClassInfo"},
    {&IID_IProvideClassInfo2, "IProvideClassInfo2"},
    {&IID_IUnknown, "IUnknown"},
};

namespace {

constexpr const char16_t* kContents = u"Contents";

HRESULT resultOf(Status s) {
    switch (s) {
    case Status::Ok: return S_OK;
    case Status::Refused: return S_FALSE;
    case Status::InvalidArgument: return E_INVALIDARG;
    case Status::Failed: return E_FAIL;
    case Status::Unexpected: return E_UNEXPECTED;
    }
    return E_UNEXPECTED;
}

// The HRESULT of a result; a failure sets the thread's error information.
HRESULT report(const Result& r) {
    const HRESULT h = resultOf(r.status);
    if (failed(h) && r.textId != 0)
        return reportError(h, IID_IVexilStringUpdateCtrl, kProgId, fromAnsi(controlText(r.textId)));
    return h;
}

std::optional<std::u16string_view> viewOf(BSTR b) { return bstrView(b); }

class ControlObject final
    : public RefCounted<ControlObject, IVexilStringUpdateCtrl, IViewObjectEx, IOleInPlaceObjectWindowless,
                        IOleInPlaceActiveObject, IOleControl, IOleObject, IPersistStreamInit, ISupportErrorInfo,
                        IConnectionPointContainer, ISpecifyPropertyPages, IQuickActivate, IPersistStorage, IDataObject,
                        IProvideClassInfo2>,
      private ControlEvents {
public:
    // Release deletes the object; the destructor is for it alone.
    template <class, class...>
    friend class RefCounted;
    ControlObject() { module::objectCreated(); }

    // IUnknown
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = find(iid);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        *out = newTypeInfo(kControlInterfaceType);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetIDsOfNames(const IID&, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return dispatchIdsOfNames(controlMembers(), names, count, ids);
    }
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* e,
                   UINT* argErr) override {
        return dispatchInvoke(
            controlMembers(), id, flags, params, result, e, argErr,
            [this](const MemberDesc& m, std::span<VARIANT> a, VARIANT& out) { return call(m, a, out); });
    }

    // IVexilStringUpdateCtrl
    HRESULT put_Enabled(VARIANT_BOOL value) override { return report(control_.setEnabled(value != 0)); }
    HRESULT get_Enabled(VARIANT_BOOL* p) override {
        if (!p) return E_POINTER;
        *p = control_.Enabled() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT Initialize() override { return report(control_.Initialize()); }
    HRESULT UpdateString(BSTR label, BSTR text, std::int16_t colour, std::int16_t flash) override {
        return report(control_.UpdateString(viewOf(label), viewOf(text), colour, flash));
    }
    HRESULT get_ConnectMode(std::int16_t* p) override { return getValue(p, control_.ConnectMode()); }
    HRESULT put_ConnectMode(std::int16_t v) override { return report(control_.setConnectMode(v)); }
    HRESULT get_NetworkAddress(BSTR* p) override {
        if (!p) return E_POINTER;
        *p = nullptr;
        return report(guarded(text::kGetNetworkAddress, [&] {
            if (const auto& a = control_.NetworkAddress()) *p = newString(*a);
            return Result{};
        }));
    }
    HRESULT put_NetworkAddress(BSTR v) override { return report(control_.setNetworkAddress(viewOf(v))); }
    HRESULT get_NetworkPort(std::int16_t* p) override { return getValue(p, control_.NetworkPort()); }
    HRESULT put_NetworkPort(std::int16_t v) override { return report(control_.setNetworkPort(v)); }
    HRESULT get_SerialComPort(BSTR* p) override {
        return getAnsi(p, text::kGetSerialComPort, control_.SerialComPort());
    }
    HRESULT put_SerialComPort(BSTR v) override { return report(control_.setSerialComPort(viewOf(v))); }
    HRESULT get_SerialBaudRate(std::int32_t* p) override { return getValue(p, control_.SerialBaudRate()); }
    HRESULT put_SerialBaudRate(std::int32_t v) override { return report(control_.setSerialBaudRate(v)); }
    HRESULT get_SerialParity(BSTR* p) override { return getAnsi(p, text::kGetSerialParity, control_.SerialParity()); }
    HRESULT put_SerialParity(BSTR v) override { return report(control_.setSerialParity(viewOf(v))); }
    HRESULT get_SerialDataBits(std::int16_t* p) override { return getValue(p, control_.SerialDataBits()); }
    HRESULT put_SerialDataBits(std::int16_t v) override { return report(control_.setSerialDataBits(v)); }
    HRESULT get_SerialStopBits(float* p) override { return getValue(p, control_.SerialStopBits()); }
    HRESULT put_SerialStopBits(float v) override { return report(control_.setSerialStopBits(v)); }
    HRESULT get_SignAddress(std::int16_t* p) override { return getValue(p, control_.SignAddress()); }
    HRESULT put_SignAddress(std::int16_t v) override { return report(control_.setSignAddress(v)); }

    // IViewObject
    HRESULT Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC drawDc, const RECTL* bounds, const RECTL*,
                 BOOL (*)(std::uintptr_t), std::uintptr_t) override {
        if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
        if (!drawDc || !bounds) return E_INVALIDARG;
        const auto& target = *static_cast<PixelBuffer*>(drawDc);
        if (!target.pixels || target.width < 0 || target.height < 0 || target.stride < target.width)
            return E_INVALIDARG;
        const LONG w = bounds->right - bounds->left, h = bounds->bottom - bounds->top;
        if (w <= 0 || h <= 0) return S_OK;
        const auto& bitmap = toolboxBitmap();
        // The 16 x 16 picture stretched over the bounds, clipped to the buffer.
        for (LONG y = std::max<LONG>(bounds->top, 0); y < std::min<LONG>(bounds->bottom, target.height); ++y) {
            const auto sy = static_cast<std::size_t>((static_cast<std::int64_t>(y - bounds->top) * 16) / h);
            for (LONG x = std::max<LONG>(bounds->left, 0); x < std::min<LONG>(bounds->right, target.width); ++x) {
                const auto sx = static_cast<std::size_t>((static_cast<std::int64_t>(x - bounds->left) * 16) / w);
                target.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(target.stride) +
                              static_cast<std::size_t>(x)] = bitmap[sy * 16 + sx];
            }
        }
        return S_OK;
    }
    HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
    HRESULT SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* sink) override {
        viewSink_ = Ref<IAdviseSink>::share(sink);
        viewAspects_ = aspects;
        viewAdvf_ = advf;
        return S_OK;
    }
    HRESULT GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink) override {
        if (aspects) *aspects = viewAspects_;
        if (advf) *advf = viewAdvf_;
        if (sink) *sink = Ref<IAdviseSink>(viewSink_).detach();
        return S_OK;
    }
    // IViewObject2
    HRESULT GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* size) override { return extentOut(aspect, size); }
    // IViewObjectEx
    HRESULT GetRect(DWORD, RECTL*) override { return E_NOTIMPL; }
    HRESULT GetViewStatus(DWORD* status) override {
        if (!status) return E_POINTER;
        *status = 3;  // VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND: the picture fills its bounds
        return S_OK;
    }
    HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINTL p, LONG, DWORD* hit) override {
        if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
        if (!bounds || !hit) return E_POINTER;
        *hit = (p.x >= bounds->left && p.x < bounds->right && p.y >= bounds->top && p.y < bounds->bottom) ? 3 : 0;
        return S_OK;
    }
    HRESULT QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* r, LONG, DWORD* hit) override {
        if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
        if (!bounds || !r || !hit) return E_POINTER;
        const bool overlap =
            r->left < bounds->right && bounds->left < r->right && r->top < bounds->bottom && bounds->top < r->bottom;
        *hit = overlap ? 3 : 0;
        return S_OK;
    }
    HRESULT GetNaturalExtent(DWORD aspect, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, SIZEL* size) override {
        return extentOut(aspect, size);
    }

    // IOleWindow, IOleInPlaceObject(Windowless), IOleInPlaceActiveObject: a
    // windowless container's protocol, which this platform has no use for.
    HRESULT GetWindow(HWND* out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate() override { return E_NOTIMPL; }
    HRESULT UIDeactivate() override { return E_NOTIMPL; }
    HRESULT SetObjectRects(const RECT*, const RECT*) override { return E_NOTIMPL; }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT OnWindowMessage(UINT, std::uintptr_t, std::intptr_t, std::intptr_t*) override { return E_NOTIMPL; }
    HRESULT GetDropTarget(IDropTarget** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT TranslateAccelerator(MSG*) override { return E_NOTIMPL; }
    HRESULT OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnableModeless(BOOL) override { return E_NOTIMPL; }

    // IOleControl
    HRESULT GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
    HRESULT OnMnemonic(MSG*) override { return E_NOTIMPL; }
    HRESULT OnAmbientPropertyChange(DISPID) override { return E_NOTIMPL; }
    HRESULT FreezeEvents(BOOL) override { return E_NOTIMPL; }

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override {
        site_ = Ref<IOleClientSite>::share(site);
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** out) override {
        if (!out) return E_POINTER;
        *out = Ref<IOleClientSite>(site_).detach();
        return S_OK;
    }
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT Close(DWORD) override { return E_NOTIMPL; }
    HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, const RECT*) override { return E_NOTIMPL; }
    HRESULT EnumVerbs(IEnumOLEVERB** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Update() override { return E_NOTIMPL; }
    HRESULT IsUpToDate() override { return E_NOTIMPL; }
    HRESULT GetUserClassID(CLSID* out) override { return GetClassID(out); }
    HRESULT GetUserType(DWORD, LPOLESTR* out) override {
        if (!out) return E_POINTER;
        const std::u16string_view d = kDescription;
        auto* s = static_cast<OLECHAR*>(taskAlloc((d.size() + 1) * sizeof(OLECHAR)));
        if (!s) return E_OUTOFMEMORY;
        std::memcpy(s, d.data(), d.size() * sizeof(OLECHAR));
        s[d.size()] = 0;
        *out = s;
        return S_OK;
    }
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override { return refuseExtent(aspect, size); }
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override { return extentOut(aspect, size); }
    HRESULT Advise(IAdviseSink* sink, DWORD* cookie) override { return addSink(objectSinks_, sink, cookie); }
    HRESULT Unadvise(DWORD cookie) override { return dropSink(objectSinks_, cookie); }
    HRESULT EnumAdvise(IEnumSTATDATA** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override {
        if (!status) return E_POINTER;
        *status = kMiscStatus;
        return S_OK;
    }
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IPersist, IPersistStreamInit
    HRESULT GetClassID(CLSID* out) override {
        if (!out) return E_POINTER;
        *out = CLSID_VexilStringUpdateCtrl;
        return S_OK;
    }
    HRESULT IsDirty() override { return control_.isDirty() ? S_OK : S_FALSE; }
    HRESULT Load(IStream* stream) override {
        if (!stream) return E_POINTER;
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
    HRESULT Save(IStream* stream, BOOL clearDirty) override {
        if (!stream) return E_POINTER;
        const std::string bytes = saveProperties(control_);
        ULONG written = 0;
        const HRESULT h = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        if (failed(h)) return h;
        if (written != bytes.size()) return STG_E_WRITEFAULT;
        if (clearDirty) control_.setDirty(false);
        return S_OK;
    }
    HRESULT GetSizeMax(std::uint64_t* size) override {
        if (!size) return E_POINTER;
        *size = saveProperties(control_).size();
        return S_OK;
    }
    HRESULT InitNew() override {
        control_.setDirty(false);
        return S_OK;
    }

    // IPersistStorage: the same data in the stream "Contents".
    HRESULT InitNew(IStorage* storage) override {
        if (!storage) return E_POINTER;
        return InitNew();
    }
    HRESULT Load(IStorage* storage) override {
        if (!storage) return E_POINTER;
        Ref<IStream> s;
        if (HRESULT h = storage->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, s.put());
            failed(h))
            return h;
        return Load(s.get());
    }
    HRESULT Save(IStorage* storage, BOOL) override {
        if (!storage) return E_POINTER;
        Ref<IStream> s;
        if (HRESULT h =
                storage->CreateStream(kContents, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, s.put());
            failed(h))
            return h;
        return Save(s.get(), 1);
    }
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }

    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override {
        return iid == IID_IVexilStringUpdateCtrl ? S_OK : S_FALSE;
    }

    // IConnectionPointContainer: one point, for IPropertyNotifySink.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
        if (!out) return E_POINTER;
        IConnectionPoint* points[] = {&propertySinks_};
        *out = newConnectionPointEnum(points);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!(iid == IID_IPropertyNotifySink)) return CONNECT_E_NOCONNECTION;
        propertySinks_.AddRef();
        *out = &propertySinks_;
        return S_OK;
    }

    // ISpecifyPropertyPages: string update, communication, about.
    HRESULT GetPages(CAUUID* pages) override {
        if (!pages) return E_POINTER;
        static constexpr CLSID kPages[] = {CLSID_VexilStringUpdateCtrlProps, CLSID_BdxSignCommunicationProp,
                                           CLSID_CVexilStringUpdateCtrlAbout};
        pages->pElems = static_cast<GUID*>(taskAlloc(sizeof kPages));
        if (!pages->pElems) {
            pages->cElems = 0;
            return E_OUTOFMEMORY;
        }
        std::memcpy(pages->pElems, kPages, sizeof kPages);
        pages->cElems = 3;
        return S_OK;
    }

    // IQuickActivate
    HRESULT QuickActivate(QACONTAINER*, QACONTROL*) override { return E_NOTIMPL; }
    HRESULT SetContentExtent(SIZEL* size) override { return refuseExtent(DVASPECT_CONTENT, size); }
    HRESULT GetContentExtent(SIZEL* size) override { return extentOut(DVASPECT_CONTENT, size); }

    // IDataObject: only the advise sinks, told when Enabled changes.
    HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink* sink, DWORD* cookie) override {
        return addSink(dataSinks_, sink, cookie);
    }
    HRESULT DUnadvise(DWORD cookie) override { return dropSink(dataSinks_, cookie); }
    HRESULT EnumDAdvise(IEnumSTATDATA** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

    // IProvideClassInfo2
    HRESULT GetClassInfo(ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = newTypeInfo(kControlClassType);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetGUID(DWORD kind, GUID* out) override {
        if (!out) return E_POINTER;
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
        *out = DIID__IVexilStringUpdateCtrlEvents;
        return S_OK;
    }

private:
    ~ControlObject() {
        propertySinks_.clear();
        module::objectDestroyed();
    }

    // ControlEvents
    bool requestEdit(std::int32_t id) override {
        bool allowed = true;
        propertySinks_.forEach([&](IUnknown& s) {
            if (static_cast<IPropertyNotifySink&>(s).OnRequestEdit(id) == S_FALSE) allowed = false;
        });
        return allowed;
    }
    void changed(std::int32_t id) override {
        propertySinks_.forEach([id](IUnknown& s) { static_cast<IPropertyNotifySink&>(s).OnChanged(id); });
    }
    void viewChanged() override {
        if (viewSink_) Ref<IAdviseSink>(viewSink_)->OnViewChange(DVASPECT_CONTENT, -1);
    }
    void dataChanged() override {
        const auto sinks = dataSinks_;
        for (const auto& entry : sinks) entry.second->OnDataChange(nullptr, nullptr);
    }

    void* find(const IID& iid) {
        if (iid == IID_IVexilStringUpdateCtrl || iid == IID_IDispatch || iid == IID_IUnknown)
            return static_cast<IVexilStringUpdateCtrl*>(this);
        if (iid == IID_IViewObjectEx || iid == IID_IViewObject2 || iid == IID_IViewObject)
            return static_cast<IViewObjectEx*>(this);
        if (iid == IID_IOleInPlaceObjectWindowless || iid == IID_IOleInPlaceObject || iid == IID_IOleWindow)
            return static_cast<IOleInPlaceObjectWindowless*>(this);
        if (iid == IID_IOleInPlaceActiveObject) return static_cast<IOleInPlaceActiveObject*>(this);
        if (iid == IID_IOleControl) return static_cast<IOleControl*>(this);
        if (iid == IID_IOleObject) return static_cast<IOleObject*>(this);
        if (iid == IID_IPersistStreamInit || iid == IID_IPersist) return static_cast<IPersistStreamInit*>(this);
        if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
        if (iid == IID_IConnectionPointContainer) return static_cast<IConnectionPointContainer*>(this);
        if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(this);
        if (iid == IID_IQuickActivate) return static_cast<IQuickActivate*>(this);
        if (iid == IID_IPersistStorage) return static_cast<IPersistStorage*>(this);
        if (iid == IID_IDataObject) return static_cast<IDataObject*>(this);
        if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2)
            return static_cast<IProvideClassInfo2*>(this);
        return nullptr;
    }

    template <class T>
    static HRESULT getValue(T* p, T value) {
        if (!p) return E_POINTER;
        *p = value;
        return S_OK;
    }
    static BSTR newString(std::u16string_view s) {
        BSTR b = allocBstr(s);
        if (!b) throw std::bad_alloc();
        return b;
    }
    static HRESULT getAnsi(BSTR* p, int textId, const std::string& value) {
        if (!p) return E_POINTER;
        *p = nullptr;
        return report(guarded(textId, [&] {
            *p = newString(fromAnsi(value));
            return Result{};
        }));
    }

    static HRESULT extentOut(DWORD aspect, SIZEL* size) {
        if (!size) return E_POINTER;
        if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
        *size = SIZEL{kExtentHimetric, kExtentHimetric};
        return S_OK;
    }
    // The control sizes itself: any other extent is refused.
    static HRESULT refuseExtent(DWORD aspect, SIZEL* size) {
        if (!size) return E_POINTER;
        if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
        if (size->cx == kExtentHimetric && size->cy == kExtentHimetric) return S_OK;
        return E_FAIL;
    }

    using Sinks = std::vector<std::pair<DWORD, Ref<IAdviseSink>>>;
    HRESULT addSink(Sinks& sinks, IAdviseSink* sink, DWORD* cookie) {
        if (!cookie) return E_POINTER;
        *cookie = 0;
        if (!sink) return E_INVALIDARG;
        *cookie = nextCookie_++;
        sinks.emplace_back(*cookie, Ref<IAdviseSink>::share(sink));
        return S_OK;
    }
    static HRESULT dropSink(Sinks& sinks, DWORD cookie) {
        for (auto it = sinks.begin(); it != sinks.end(); ++it)
            if (it->first == cookie) {
                Ref<IAdviseSink> gone = std::move(it->second);
                sinks.erase(it);
                return S_OK;
            }
        return OLE_E_NOCONNECTION;
    }

    // A dispatch call to the member of the vtable it describes.
    HRESULT call(const MemberDesc& m, std::span<VARIANT> a, VARIANT& out) {
        const bool get = m.kind == INVOKE_PROPERTYGET;
        // The getter runs first, then its value goes into the result.
        std::int16_t s = 0;
        BSTR b = nullptr;
        auto shortOut = [&](HRESULT h) {
            if (succeeded(h)) out.vt = VT_I2, out.iVal = s;
            return h;
        };
        auto bstrOut = [&](HRESULT h) {
            if (succeeded(h)) out.vt = VT_BSTR, out.bstrVal = b;
            return h;
        };
        switch (m.id) {
        case dispid::kEnabled:
            if (get) {
                VARIANT_BOOL v = 0;
                const HRESULT h = get_Enabled(&v);
                out.vt = VT_BOOL;
                out.boolVal = v;
                return h;
            }
            return put_Enabled(a[0].boolVal);
        case dispid::kInitialize: return Initialize();
        case dispid::kUpdateString: return UpdateString(a[0].bstrVal, a[1].bstrVal, a[2].iVal, a[3].iVal);
        case dispid::kConnectMode: return get ? shortOut(get_ConnectMode(&s)) : put_ConnectMode(a[0].iVal);
        case dispid::kNetworkAddress: return get ? bstrOut(get_NetworkAddress(&b)) : put_NetworkAddress(a[0].bstrVal);
        case dispid::kNetworkPort: return get ? shortOut(get_NetworkPort(&s)) : put_NetworkPort(a[0].iVal);
        case dispid::kSerialComPort: return get ? bstrOut(get_SerialComPort(&b)) : put_SerialComPort(a[0].bstrVal);
        case dispid::kSerialBaudRate:
            if (get) {
                std::int32_t v = 0;
                const HRESULT h = get_SerialBaudRate(&v);
                out.vt = VT_I4;
                out.lVal = v;
                return h;
            }
            return put_SerialBaudRate(a[0].lVal);
        case dispid::kSerialParity: return get ? bstrOut(get_SerialParity(&b)) : put_SerialParity(a[0].bstrVal);
        case dispid::kSerialDataBits: return get ? shortOut(get_SerialDataBits(&s)) : put_SerialDataBits(a[0].iVal);
        case dispid::kSerialStopBits:
            if (get) {
                float v = 0;
                const HRESULT h = get_SerialStopBits(&v);
                out.vt = VT_R4;
                out.fltVal = v;
                return h;
            }
            return put_SerialStopBits(a[0].fltVal);
        case dispid::kSignAddress: return get ? shortOut(get_SignAddress(&s)) : put_SignAddress(a[0].iVal);
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

    PollLoop loop_;
    SystemLinks links_{loop_};
    SimulatorCopy simulator_;
    StringUpdateControl control_{links_, simulator_, this};
    ConnectionPoint propertySinks_{IID_IPropertyNotifySink, *static_cast<IVexilStringUpdateCtrl*>(this), *this};
    Ref<IOleClientSite> site_;
    Ref<IAdviseSink> viewSink_;
    DWORD viewAspects_ = 0, viewAdvf_ = 0;
    Sinks objectSinks_, dataSinks_;
    DWORD nextCookie_ = 1;
};

}  // namespace

HRESULT createControl(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* c = new (std::nothrow) ControlObject;
    if (!c) return E_OUTOFMEMORY;
    const HRESULT h = c->QueryInterface(iid, out);
    c->Release();
    return h;
}

}  // namespace vexil::str
