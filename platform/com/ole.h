// The interfaces of an embeddable control, in the platform's vtable order:
// persistence, view and data objects, in-place activation, the control's
// site protocol, property pages and class information.
//
// Window handles, device contexts and the container's records pass through
// as opaque pointers: this layer has no windows. The one exception is the
// drawing target: an HDC here points at a PixelBuffer, the caller's
// 32-bit pixels, which IViewObject::Draw paints into.
#pragma once

#include <cstdint>

#include "platform/com/stream.h"
#include "platform/com/type_info.h"
#include "platform/com/unknown.h"

namespace vexil::com {

// Identifiers of the interfaces (the platform's).
inline constexpr IID IID_IPersist{0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// Objects and containers recognise an interface by these 16 bytes alone, so a mistyped digit still
// compiles but makes QueryInterface miss the interface.
inline constexpr IID IID_IPersistStreamInit{
    0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
inline constexpr IID IID_IPersistStorage{0x0000010A, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersistPropertyBag{
    0x37D84F60, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr IID IID_IViewObject{0x0000010D, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObject2{0x00000127, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IViewObjectEx{0x3AF24292, 0x0C96, 0x11CE, {0xA0, 0xCF, 0x00, 0xAA, 0x00, 0x60, 0x0A, 0xB8}};
inline constexpr IID IID_IDataObject{0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IAdviseSink{0x0000010F, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleObject{0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleWindow{0x00000114, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceObject{0x00000113, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceActiveObject{0x00000117, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleInPlaceObjectWindowless{
    0x1C2056CC, 0x5EF4, 0x101B, {0x8B, 0xC8, 0x00, 0xAA, 0x00, 0x3E, 0x3B, 0x29}};
inline constexpr IID IID_IOleControl{0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IOleClientSite{0x00000118, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IQuickActivate{0xCF51ED10, 0x62FE, 0x11CF, {0xBF, 0x86, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0x36}};
inline constexpr IID IID_ISpecifyPropertyPages{
    0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IPropertyPage{0xB196B28D, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IPropertyPageSite{
    0xB196B28C, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IProvideClassInfo{
    0xB196B283, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IProvideClassInfo2{
    0xA6BC3AC0, 0xDBAA, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

/// The drawing target that an HDC stands for: `width` x `height` pixels,
/// 0xAARRGGBB, `stride` pixels from one row to the next.
struct PixelBuffer {
    // Pixel (x, y) is pixels[y * stride + x]: with a stride of 128, pixel (3, 2) is at index 2 *
    // 128 + 3 = 259.
    std::uint32_t* pixels;
    std::int32_t width;
    std::int32_t height;
    std::int32_t stride;
};

using HDC = void*;
using HWND = void*;
// The declarations below use these types only through pointers, so incomplete types are enough.
// Code that reads a record's fields, or converts one of the interface pointers to IUnknown*, needs
// the full definition first.
struct MSG;
struct FORMATETC;
struct STGMEDIUM;
struct DVTARGETDEVICE;
struct LOGPALETTE;
struct CONTROLINFO;
struct QACONTAINER;
struct QACONTROL;
struct DVEXTENTINFO;
class IMoniker;
class IEnumOLEVERB;
class IEnumSTATDATA;
class IEnumFORMATETC;
class IDropTarget;
class IOleInPlaceUIWindow;
// Declared ahead of its definition because IOleObject, which comes before it, uses pointers to it.
class IDataObject;

inline constexpr DWORD DVASPECT_CONTENT = 1;
/// The value of OLEMISC_* flags the control's registration declares.
inline constexpr DWORD USERCLASSTYPE_FULL = 1;
// The kind to pass to IProvideClassInfo2::GetGUID when asking for the IID of the object's default
// event interface.
inline constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

// The order of the virtual methods is a binary contract, here and in the interfaces below.
// GetClassID follows IUnknown's three methods in slot 3, so a derived interface starts at slot 4.
// Inserting or moving a method shifts the slots after it and breaks callers built against the old
// order.
class IPersist : public IUnknown {
public:
    virtual HRESULT GetClassID(CLSID* out) = 0;

protected:
    // The destructor is protected, so deleting through an interface pointer does not compile; a
    // client gives up its reference with Release instead.
    ~IPersist() = default;
};

class IPersistStreamInit : public IPersist {
public:
    /// S_OK when there are unsaved changes, S_FALSE when not.
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    // A nonzero clearDirty lets the object count itself as saved afterwards. A container passes
    // zero when it writes a copy, so that IsDirty still reports the unsaved changes.
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    // An upper bound in bytes for what Save will write, so that the caller can reserve the space
    // beforehand.
    virtual HRESULT GetSizeMax(std::uint64_t* size) = 0;
    // Stands in for Load when there is no saved state: a new object gets one or the other before
    // it is used, not both.
    virtual HRESULT InitNew() = 0;

protected:
    ~IPersistStreamInit() = default;
};

// Saving has two phases. After Save the object must not write to its storage until SaveCompleted
// arrives; HandsOffStorage goes further and makes it release the storage, after which
// SaveCompleted has to bring one.
class IPersistStorage : public IPersist {
public:
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* storage) = 0;
    virtual HRESULT Load(IStorage* storage) = 0;
    // Nonzero sameAsLoad means that `storage` is the one the object was loaded from or initialised
    // with, so it may write only what changed; otherwise it has to write everything.
    virtual HRESULT Save(IStorage* storage, BOOL sameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage* storage) = 0;
    virtual HRESULT HandsOffStorage() = 0;

protected:
    ~IPersistStorage() = default;
};

// These notifications return void, so a sink has no way to report a failure to the object that
// calls it.
class IAdviseSink : public IUnknown {
public:
    virtual void OnDataChange(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual void OnViewChange(DWORD aspect, LONG index) = 0;
    virtual void OnRename(IMoniker* moniker) = 0;
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;

protected:
    ~IAdviseSink() = default;
};

class IViewObject : public IUnknown {
public:
    // HDC is void*, so the compiler accepts any pointer for drawDc; the caller has to see that it
    // is a PixelBuffer*. keepGoing may be null; otherwise it is called with keepGoingArg during
    // the drawing, and a zero result asks the object to stop.
    virtual HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target, HDC targetDc, HDC drawDc,
                         const RECTL* bounds, const RECTL* wBounds, BOOL (*keepGoing)(std::uintptr_t),
                         std::uintptr_t keepGoingArg) = 0;
    virtual HRESULT GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target, HDC targetDc,
                                LOGPALETTE** out) = 0;
    // Hands out a token in `freeze` that has to go back through Unfreeze; until then the view
    // keeps the look it had.
    virtual HRESULT Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) = 0;
    virtual HRESULT Unfreeze(DWORD freeze) = 0;
    // Holds a single sink, unlike IOleObject::Advise: a second call replaces the first sink and a
    // null sink ends the connection. That is why no cookie is returned.
    virtual HRESULT SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* sink) = 0;
    virtual HRESULT GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink) = 0;

protected:
    ~IViewObject() = default;
};

class IViewObject2 : public IViewObject {
public:
    // The size is in units of 0.01 mm, not pixels: 2540 is one inch, which is 96 pixels at 96 dpi.
    virtual HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, SIZEL* size) = 0;

protected:
    ~IViewObject2() = default;
};

class IViewObjectEx : public IViewObject2 {
public:
    virtual HRESULT GetRect(DWORD aspect, RECTL* rect) = 0;
    virtual HRESULT GetViewStatus(DWORD* status) = 0;
    // The outcome of the test is in `hit`; S_OK says only that the test was made, so a caller has
    // to read both.
    virtual HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINTL location, LONG closeHint, DWORD* hit) = 0;
    virtual HRESULT QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* location, LONG closeHint,
                                 DWORD* hit) = 0;
    virtual HRESULT GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, HDC targetDc, DVEXTENTINFO* info,
                                     SIZEL* size) = 0;

protected:
    ~IViewObjectEx() = default;
};

// An object that implements both IOleInPlaceObject and IOleInPlaceActiveObject contains two
// IOleWindow bases, so a direct cast to IOleWindow is ambiguous and has to go through one of them.
class IOleWindow : public IUnknown {
public:
    virtual HRESULT GetWindow(HWND* out) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enter) = 0;

protected:
    ~IOleWindow() = default;
};

class IOleInPlaceObject : public IOleWindow {
public:
    // Ends the whole in-place session, including any active user interface. UIDeactivate takes
    // away only the user interface and leaves the object active in place.
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    // `position` is the object's full rectangle and `clip` the part it may show in; the visible
    // area is their intersection.
    virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;

protected:
    ~IOleInPlaceObject() = default;
};

class IOleInPlaceObjectWindowless : public IOleInPlaceObject {
public:
    // The message's own return value goes to `result`, apart from the HRESULT. S_FALSE tells the
    // container that the object did not handle the message, so that default handling can follow.
    virtual HRESULT OnWindowMessage(UINT msg, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t* result) = 0;
    virtual HRESULT GetDropTarget(IDropTarget** out) = 0;

protected:
    ~IOleInPlaceObjectWindowless() = default;
};

class IOleInPlaceActiveObject : public IOleWindow {
public:
    // S_OK means that the key was used up; S_FALSE lets the container go on processing the
    // message.
    virtual HRESULT TranslateAccelerator(MSG* msg) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECT* border, IOleInPlaceUIWindow* window, BOOL frame) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;

protected:
    ~IOleInPlaceActiveObject() = default;
};

class IOleControl : public IUnknown {
public:
    virtual HRESULT GetControlInfo(CONTROLINFO* info) = 0;
    virtual HRESULT OnMnemonic(MSG* msg) = 0;
    // `id` names the container property that changed; DISPID_UNKNOWN (-1) means that several may
    // have changed and the control should read them all again.
    virtual HRESULT OnAmbientPropertyChange(DISPID id) = 0;
    // A call with nonzero holds the control's events back, and a matching call with zero lets them
    // flow again.
    virtual HRESULT FreezeEvents(BOOL freeze) = 0;

protected:
    ~IOleControl() = default;
};

class IOleClientSite : public IUnknown {
public:
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** out) = 0;
    // The container comes back as plain IUnknown, so a caller queries it for the interface it
    // needs and releases both references.
    virtual HRESULT GetContainer(IUnknown** out) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;

protected:
    ~IOleClientSite() = default;
};

class IOleObject : public IUnknown {
public:
    // Object and site usually hold references to each other; passing null makes the object drop
    // its reference, which breaks the cycle when the container lets go.
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** out) = 0;
    virtual HRESULT SetHostNames(LPCOLESTR app, LPCOLESTR object) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT SetMoniker(DWORD which, IMoniker* moniker) = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** out) = 0;
    virtual HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) = 0;
    virtual HRESULT GetClipboardData(DWORD reserved, IDataObject** out) = 0;
    // Verb 0 is the object's primary action, positive numbers are its own further verbs and
    // negative ones are predefined by the platform. `pos` is in the coordinates of `parent`.
    virtual HRESULT DoVerb(LONG verb, MSG* msg, IOleClientSite* site, LONG index, HWND parent, const RECT* pos) = 0;
    virtual HRESULT EnumVerbs(IEnumOLEVERB** out) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(CLSID* out) = 0;
    // The string is task memory that the caller frees; `form` selects how long a name is wanted,
    // such as USERCLASSTYPE_FULL.
    virtual HRESULT GetUserType(DWORD form, LPOLESTR* out) = 0;
    // Uses the same 0.01 mm units as IViewObject2::GetExtent, so a container working in pixels has
    // to convert before the call.
    virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
    // Several sinks can be connected at once, each with its own cookie. The object keeps a
    // reference to the sink until Unadvise gets that cookie.
    virtual HRESULT Advise(IAdviseSink* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** out) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
    virtual HRESULT SetColorScheme(LOGPALETTE* palette) = 0;

protected:
    ~IOleObject() = default;
};

class IDataObject : public IUnknown {
public:
    // Here the object supplies the storage in `medium` and the caller has to free it afterwards;
    // with GetDataHere the caller supplies the storage and keeps it.
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    // With a nonzero `release` a successful call passes ownership of the medium to the object, so
    // the caller must not free it as well. With zero it stays the caller's.
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) = 0;
    // These cookies belong to the data connections and go back through DUnadvise; they are not
    // interchangeable with those of IOleObject::Advise.
    virtual HRESULT DAdvise(FORMATETC* format, DWORD advf, IAdviseSink* sink, DWORD* cookie) = 0;
    virtual HRESULT DUnadvise(DWORD cookie) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** out) = 0;

protected:
    ~IDataObject() = default;
};

class IQuickActivate : public IUnknown {
public:
    // Does in one call what otherwise takes a series of queries, site and advise calls: the
    // container describes itself in `container` and the object answers in `control`.
    virtual HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) = 0;
    virtual HRESULT SetContentExtent(SIZEL* size) = 0;
    virtual HRESULT GetContentExtent(SIZEL* size) = 0;

protected:
    ~IQuickActivate() = default;
};

/// A counted array of GUIDs; `pElems` is task memory (taskFree / CoTaskMemFree).
struct CAUUID {
    // Counts elements, not bytes: 3 GUIDs of 16 bytes each take 48 bytes at pElems.
    ULONG cElems;
    GUID* pElems;
};

class ISpecifyPropertyPages : public IUnknown {
public:
    // Fills the caller's structure with the class IDs of the pages, from which the frame creates
    // them. The array then belongs to the caller.
    virtual HRESULT GetPages(CAUUID* pages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};

// Status flags a page gives its site (IPropertyPageSite::OnStatusChange).
inline constexpr DWORD PROPPAGESTATUS_DIRTY = 0x1;
// The flags are separate bits and can be combined: a changed page that is also ready to be applied
// reports 0x1 | 0x2 = 0x3.
inline constexpr DWORD PROPPAGESTATUS_VALIDATE = 0x2;
inline constexpr DWORD PROPPAGESTATUS_CLEAN = 0x4;

/// What a page tells its frame about itself. The strings are task memory
/// that the caller frees (taskFree / CoTaskMemFree); `size` is in pixels.
struct PROPPAGEINFO {
    ULONG cb;
    LPOLESTR pszTitle;
    // In pixels here, although the same SIZEL type carries 0.01 mm units in the GetExtent calls.
    SIZEL size;
    LPOLESTR pszDocString;
    LPOLESTR pszHelpFile;
    DWORD dwHelpContext;
};

/// The frame's side of one page.
class IPropertyPageSite : public IUnknown {
public:
    /// The page's dirty state changed (PROPPAGESTATUS_* flags, 0 for none).
    virtual HRESULT OnStatusChange(DWORD flags) = 0;
    virtual HRESULT GetLocaleID(LCID* out) = 0;
    virtual HRESULT GetPageContainer(IUnknown** out) = 0;
    // The way back for keys the page does not use itself: it passes them to the frame, which can
    // handle its own shortcuts.
    virtual HRESULT TranslateAccelerator(MSG* msg) = 0;

protected:
    ~IPropertyPageSite() = default;
};

/// A property page. On this platform the HWND given to Activate is the
/// frame's QWidget* that the page's dialog becomes a child of, and RECT is
/// in that widget's pixels; the page's dialog lives from Activate to Deactivate.
class IPropertyPage : public IUnknown {
public:
    /// The frame's site (null: the frame lets go of the page).
    virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
    // The frame normally calls SetPageSite and SetObjects first, so that the page can fill its
    // dialog here. Show and Move act on that dialog and therefore belong between Activate and
    // Deactivate.
    virtual HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) = 0;
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
    /// The objects whose properties the page edits (count 0 lets go of them).
    virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
    /// SW_SHOW (5), SW_SHOWNORMAL (1) or SW_HIDE (0).
    virtual HRESULT Show(UINT cmdShow) = 0;
    virtual HRESULT Move(const RECT* rect) = 0;
    /// S_OK when dirty, S_FALSE when clean.
    virtual HRESULT IsPageDirty() = 0;
    // Writes the page's pending values to the objects given by SetObjects. The dialog stays open,
    // since closing it is left to Deactivate.
    virtual HRESULT Apply() = 0;
    virtual HRESULT Help(LPCOLESTR helpDir) = 0;
    virtual HRESULT TranslateAccelerator(MSG* msg) = 0;

protected:
    ~IPropertyPage() = default;
};

inline constexpr UINT SW_HIDE = 0;
inline constexpr UINT SW_SHOWNORMAL = 1;
inline constexpr UINT SW_SHOW = 5;

class IProvideClassInfo : public IUnknown {
public:
    // The type information describes the object's class, with its incoming and outgoing
    // interfaces, and not just one interface. The caller owns the returned reference.
    virtual HRESULT GetClassInfo(ITypeInfo** out) = 0;

protected:
    ~IProvideClassInfo() = default;
};

class IProvideClassInfo2 : public IProvideClassInfo {
public:
    // Lets a container find the event interface directly, without searching through the type
    // information from GetClassInfo.
    virtual HRESULT GetGUID(DWORD kind, GUID* out) = 0;

protected:
    ~IProvideClassInfo2() = default;
};

// Ties an interface class to its IID so that templates can find the IID from the type alone. The
// name is pasted together, IPersist giving IID_IPersist, so constant and class have to match in
// spelling. The struct's closing semicolon is left to the place of use.
#define VEXIL_COM_INTERFACE_ID(Type)                    \
    template <>                                         \
    struct InterfaceId<Type> {                          \
        static constexpr const IID& value = IID_##Type; \
    }
// These specialisations have to stand in this namespace, after the classes and constants they
// name, and before any code that would instantiate InterfaceId for one of these types.
VEXIL_COM_INTERFACE_ID(IPersist);
VEXIL_COM_INTERFACE_ID(IPersistStreamInit);
VEXIL_COM_INTERFACE_ID(IPersistStorage);
VEXIL_COM_INTERFACE_ID(IViewObject);
VEXIL_COM_INTERFACE_ID(IViewObject2);
VEXIL_COM_INTERFACE_ID(IViewObjectEx);
VEXIL_COM_INTERFACE_ID(IDataObject);
VEXIL_COM_INTERFACE_ID(IAdviseSink);
VEXIL_COM_INTERFACE_ID(IOleObject);
VEXIL_COM_INTERFACE_ID(IOleWindow);
VEXIL_COM_INTERFACE_ID(IOleInPlaceObject);
VEXIL_COM_INTERFACE_ID(IOleInPlaceActiveObject);
VEXIL_COM_INTERFACE_ID(IOleInPlaceObjectWindowless);
VEXIL_COM_INTERFACE_ID(IOleControl);
VEXIL_COM_INTERFACE_ID(IOleClientSite);
VEXIL_COM_INTERFACE_ID(IQuickActivate);
VEXIL_COM_INTERFACE_ID(ISpecifyPropertyPages);
VEXIL_COM_INTERFACE_ID(IPropertyPage);
VEXIL_COM_INTERFACE_ID(IPropertyPageSite);
VEXIL_COM_INTERFACE_ID(IProvideClassInfo);
VEXIL_COM_INTERFACE_ID(IProvideClassInfo2);
#undef VEXIL_COM_INTERFACE_ID

}  // namespace vexil::com
