// The control object: one C++ object with one table pointer per interface
// of the platform's control, over the control's logic (StringUpdateControl).
// Its members are defined by interface group, one file each:
//
//   control_object.cpp               construction, QueryInterface and its table
//   control_object_automation.cpp    IDispatch, IVexilStringUpdateCtrl
//   control_object_view.cpp          IViewObject, IViewObject2, IViewObjectEx
//   control_object_in_place.cpp      IOleWindow, IOleInPlaceObject(Windowless),
//                                    IOleInPlaceActiveObject, IOleControl
//   control_object_ole_object.cpp    IOleObject, IQuickActivate (the extent)
//   control_object_persistence.cpp   IPersist, IPersistStreamInit, IPersistStorage
//   control_object_notifications.cpp IConnectionPointContainer, IDataObject,
//                                    the advise sinks and the logic's events
//   control_object_class_info.cpp    ISupportErrorInfo, ISpecifyPropertyPages,
//                                    IProvideClassInfo(2)
//
// Methods that only an embedding container of the original platform calls
// (in-place activation, windows, accelerators, mnemonics, monikers, verbs,
// clipboard data, palettes) answer E_NOTIMPL; the rest work as the
// interfaces say. Only the control object's own files include this header.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "platform/com/connection_point.h"
#include "platform/com/error_info.h"
#include "platform/com/ole.h"
#include "platform/poll_loop.h"
#include "vexilstr/control/string_update_control.h"
#include "vexilstr/links/system_links.h"
#include "vexilstr/vexilstr.h"

namespace vexil::str {

class ControlObject final
    : public com::RefCounted<ControlObject, IVexilStringUpdateCtrl, com::IViewObjectEx,
                             com::IOleInPlaceObjectWindowless, com::IOleInPlaceActiveObject, com::IOleControl,
                             com::IOleObject, com::IPersistStreamInit, com::ISupportErrorInfo,
                             com::IConnectionPointContainer, com::ISpecifyPropertyPages, com::IQuickActivate,
                             com::IPersistStorage, com::IDataObject, com::IProvideClassInfo2>,
      private ControlEvents {
public:
    using HRESULT = com::HRESULT;
    using BOOL = com::BOOL;
    using DWORD = com::DWORD;
    using LONG = com::LONG;
    using UINT = com::UINT;

    // Release deletes the object; the destructor is for it alone.
    template <class, class...>
    friend class com::RefCounted;
    ControlObject();

    // IUnknown
    HRESULT QueryInterface(const com::IID& iid, void** out) override;

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, com::LCID, com::ITypeInfo** out) override;
    HRESULT GetIDsOfNames(const com::IID&, com::LPOLESTR* names, UINT count, com::LCID, com::DISPID* ids) override;
    HRESULT Invoke(com::DISPID id, const com::IID&, com::LCID, com::WORD flags, com::DISPPARAMS* params,
                   com::VARIANT* result, com::EXCEPINFO* e, UINT* argErr) override;

    // IVexilStringUpdateCtrl
    HRESULT put_Enabled(VARIANT_BOOL value) override;
    HRESULT get_Enabled(VARIANT_BOOL* p) override;
    HRESULT Initialize() override;
    HRESULT UpdateString(BSTR label, BSTR text, std::int16_t colour, std::int16_t flash) override;
    HRESULT get_ConnectMode(std::int16_t* p) override;
    HRESULT put_ConnectMode(std::int16_t v) override;
    HRESULT get_NetworkAddress(BSTR* p) override;
    HRESULT put_NetworkAddress(BSTR v) override;
    HRESULT get_NetworkPort(std::int16_t* p) override;
    HRESULT put_NetworkPort(std::int16_t v) override;
    HRESULT get_SerialComPort(BSTR* p) override;
    HRESULT put_SerialComPort(BSTR v) override;
    HRESULT get_SerialBaudRate(std::int32_t* p) override;
    HRESULT put_SerialBaudRate(std::int32_t v) override;
    HRESULT get_SerialParity(BSTR* p) override;
    HRESULT put_SerialParity(BSTR v) override;
    HRESULT get_SerialDataBits(std::int16_t* p) override;
    HRESULT put_SerialDataBits(std::int16_t v) override;
    HRESULT get_SerialStopBits(float* p) override;
    HRESULT put_SerialStopBits(float v) override;
    HRESULT get_SignAddress(std::int16_t* p) override;
    HRESULT put_SignAddress(std::int16_t v) override;

    // IViewObject, IViewObject2, IViewObjectEx
    HRESULT Draw(DWORD aspect, LONG, void*, com::DVTARGETDEVICE*, com::HDC, com::HDC drawDc, const com::RECTL* bounds,
                 const com::RECTL*, BOOL (*)(std::uintptr_t), std::uintptr_t) override;
    HRESULT GetColorSet(DWORD, LONG, void*, com::DVTARGETDEVICE*, com::HDC, com::LOGPALETTE** out) override;
    HRESULT Freeze(DWORD, LONG, void*, DWORD*) override;
    HRESULT Unfreeze(DWORD) override;
    HRESULT SetAdvise(DWORD aspects, DWORD advf, com::IAdviseSink* sink) override;
    HRESULT GetAdvise(DWORD* aspects, DWORD* advf, com::IAdviseSink** sink) override;
    HRESULT GetExtent(DWORD aspect, LONG, com::DVTARGETDEVICE*, com::SIZEL* size) override;
    HRESULT GetRect(DWORD, com::RECTL*) override;
    HRESULT GetViewStatus(DWORD* status) override;
    HRESULT QueryHitPoint(DWORD aspect, const com::RECT* bounds, com::POINTL p, LONG, DWORD* hit) override;
    HRESULT QueryHitRect(DWORD aspect, const com::RECT* bounds, const com::RECT* r, LONG, DWORD* hit) override;
    HRESULT GetNaturalExtent(DWORD aspect, LONG, com::DVTARGETDEVICE*, com::HDC, com::DVEXTENTINFO*,
                             com::SIZEL* size) override;

    // IOleWindow, IOleInPlaceObject(Windowless), IOleInPlaceActiveObject, IOleControl
    HRESULT GetWindow(com::HWND* out) override;
    HRESULT ContextSensitiveHelp(BOOL) override;
    HRESULT InPlaceDeactivate() override;
    HRESULT UIDeactivate() override;
    HRESULT SetObjectRects(const com::RECT*, const com::RECT*) override;
    HRESULT ReactivateAndUndo() override;
    HRESULT OnWindowMessage(UINT, std::uintptr_t, std::intptr_t, std::intptr_t*) override;
    HRESULT GetDropTarget(com::IDropTarget** out) override;
    HRESULT TranslateAccelerator(com::MSG*) override;
    HRESULT OnFrameWindowActivate(BOOL) override;
    HRESULT OnDocWindowActivate(BOOL) override;
    HRESULT ResizeBorder(const com::RECT*, com::IOleInPlaceUIWindow*, BOOL) override;
    HRESULT EnableModeless(BOOL) override;
    HRESULT GetControlInfo(com::CONTROLINFO*) override;
    HRESULT OnMnemonic(com::MSG*) override;
    HRESULT OnAmbientPropertyChange(com::DISPID) override;
    HRESULT FreezeEvents(BOOL) override;

    // IOleObject, IQuickActivate
    HRESULT SetClientSite(com::IOleClientSite* site) override;
    HRESULT GetClientSite(com::IOleClientSite** out) override;
    HRESULT SetHostNames(com::LPCOLESTR, com::LPCOLESTR) override;
    HRESULT Close(DWORD) override;
    HRESULT SetMoniker(DWORD, com::IMoniker*) override;
    HRESULT GetMoniker(DWORD, DWORD, com::IMoniker** out) override;
    HRESULT InitFromData(com::IDataObject*, BOOL, DWORD) override;
    HRESULT GetClipboardData(DWORD, com::IDataObject** out) override;
    HRESULT DoVerb(LONG, com::MSG*, com::IOleClientSite*, LONG, com::HWND, const com::RECT*) override;
    HRESULT EnumVerbs(com::IEnumOLEVERB** out) override;
    HRESULT Update() override;
    HRESULT IsUpToDate() override;
    HRESULT GetUserClassID(com::CLSID* out) override;
    HRESULT GetUserType(DWORD, com::LPOLESTR* out) override;
    HRESULT SetExtent(DWORD aspect, com::SIZEL* size) override;
    HRESULT GetExtent(DWORD aspect, com::SIZEL* size) override;
    HRESULT Advise(com::IAdviseSink* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumAdvise(com::IEnumSTATDATA** out) override;
    HRESULT GetMiscStatus(DWORD, DWORD* status) override;
    HRESULT SetColorScheme(com::LOGPALETTE*) override;
    HRESULT QuickActivate(com::QACONTAINER*, com::QACONTROL*) override;
    HRESULT SetContentExtent(com::SIZEL* size) override;
    HRESULT GetContentExtent(com::SIZEL* size) override;

    // IPersist, IPersistStreamInit, IPersistStorage
    HRESULT GetClassID(com::CLSID* out) override;
    HRESULT IsDirty() override;
    HRESULT Load(com::IStream* stream) override;
    HRESULT Save(com::IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(std::uint64_t* size) override;
    HRESULT InitNew() override;
    HRESULT InitNew(com::IStorage* storage) override;
    HRESULT Load(com::IStorage* storage) override;
    HRESULT Save(com::IStorage* storage, BOOL) override;
    HRESULT SaveCompleted(com::IStorage*) override;
    HRESULT HandsOffStorage() override;

    // IConnectionPointContainer, IDataObject
    HRESULT EnumConnectionPoints(com::IEnumConnectionPoints** out) override;
    HRESULT FindConnectionPoint(const com::IID& iid, com::IConnectionPoint** out) override;
    HRESULT GetData(com::FORMATETC*, com::STGMEDIUM*) override;
    HRESULT GetDataHere(com::FORMATETC*, com::STGMEDIUM*) override;
    HRESULT QueryGetData(com::FORMATETC*) override;
    HRESULT GetCanonicalFormatEtc(com::FORMATETC*, com::FORMATETC*) override;
    HRESULT SetData(com::FORMATETC*, com::STGMEDIUM*, BOOL) override;
    HRESULT EnumFormatEtc(DWORD, com::IEnumFORMATETC** out) override;
    HRESULT DAdvise(com::FORMATETC*, DWORD, com::IAdviseSink* sink, DWORD* cookie) override;
    HRESULT DUnadvise(DWORD cookie) override;
    HRESULT EnumDAdvise(com::IEnumSTATDATA** out) override;

    // ISupportErrorInfo, ISpecifyPropertyPages, IProvideClassInfo2
    HRESULT InterfaceSupportsErrorInfo(const com::IID& iid) override;
    HRESULT GetPages(com::CAUUID* pages) override;
    HRESULT GetClassInfo(com::ITypeInfo** out) override;
    HRESULT GetGUID(DWORD kind, com::GUID* out) override;

private:
    ~ControlObject();

    // ControlEvents
    bool requestEdit(std::int32_t id) override;
    void changed(std::int32_t id) override;
    void viewChanged() override;
    void dataChanged() override;

    // The HRESULT of a result of the logic; a failure sets the thread's
    // error information (its text the case's, its source the ProgID).
    static HRESULT report(const Result& r);
    // A narrow setting as a new BSTR; `textId` names the getter if that fails.
    static HRESULT getAnsi(BSTR* p, int textId, const std::string& value);

    // The extent, fixed: its out-parameter, and the refusal of any other.
    static HRESULT extentOut(DWORD aspect, com::SIZEL* size);
    static HRESULT refuseExtent(DWORD aspect, com::SIZEL* size);

    // Advise sinks by cookie; IOleObject's and IDataObject's lists draw
    // their cookies from one count.
    using Sinks = std::vector<std::pair<DWORD, com::Ref<com::IAdviseSink>>>;
    HRESULT addSink(Sinks& sinks, com::IAdviseSink* sink, DWORD* cookie);
    static HRESULT dropSink(Sinks& sinks, DWORD cookie);

    PollLoop loop_;
    SystemLinks links_{loop_};
    SimulatorCopy simulator_;
    StringUpdateControl control_{links_, simulator_, this};
    com::ConnectionPoint propertySinks_{com::IID_IPropertyNotifySink, *static_cast<IVexilStringUpdateCtrl*>(this),
                                        *this};
    com::Ref<com::IOleClientSite> site_;
    com::Ref<com::IAdviseSink> viewSink_;
    DWORD viewAspects_ = 0, viewAdvf_ = 0;
    Sinks objectSinks_, dataSinks_;
    DWORD nextCookie_ = 1;
};

}  // namespace vexil::str
