// The control's automation interface: IVexilStringUpdateCtrl over the
// logic's properties and methods, and IDispatch over the member table of
// the type library (type_library.cpp), whose rows call the members above.
#include <new>

#include "platform/com/bstr.h"
#include "platform/com/error_info.h"
#include "vexilstr/control/control_texts.h"
#include "vexilstr/control_object_class.h"
#include "vexilstr/type_library.h"

namespace vexil::str {

using namespace vexil::com;

namespace {

// Refused becomes S_FALSE, which is a success code, so report() sets no error information for it
// and a caller that tests only for failure sees success.
HRESULT resultOf(Status s) {
    switch (s) {
    case Status::Ok: return S_OK;
    case Status::Refused: return S_FALSE;
    case Status::InvalidArgument: return E_INVALIDARG;
    case Status::Failed: return E_FAIL;
    case Status::Unexpected: return E_UNEXPECTED;
    }
    // Reached only by a value outside the enumeration.
    return E_UNEXPECTED;
}

std::optional<std::u16string_view> viewOf(BSTR b) { return bstrView(b); }

// The caller has already read the value, so a null pointer is the one way this can fail.
template <class T>
HRESULT getValue(T* p, T value) {
    if (!p) return E_POINTER;
    *p = value;
    return S_OK;
}

// Throws when the allocation fails, so call it only inside guarded(), which turns the exception
// into Unexpected with the getter's text. No exception may cross a COM method.
BSTR newString(std::u16string_view s) {
    BSTR b = allocBstr(s);
    if (!b) throw std::bad_alloc();
    return b;
}

}  // namespace

// Every result of the logic leaves the object through here. A failure with text id 0 returns its
// bare HRESULT, with no error information set by this call.
HRESULT ControlObject::report(const Result& r) {
    const HRESULT h = resultOf(r.status);
    if (failed(h) && r.textId != 0)
        return reportError(h, IID_IVexilStringUpdateCtrl, kProgId, fromAnsi(controlText(r.textId)));
    return h;
}

// The out-pointer is cleared before any work, so a getter that fails leaves the caller a null
// string and not a stale pointer to free. On success the caller owns the new BSTR.
HRESULT ControlObject::getAnsi(BSTR* p, int textId, const std::string& value) {
    if (!p) return E_POINTER;
    *p = nullptr;
    return report(guarded(textId, [&] {
        *p = newString(fromAnsi(value));
        return Result{};
    }));
}

// IDispatch

HRESULT ControlObject::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

// Index 0 is the only valid one, matching the count of 1 that GetTypeInfoCount gives.
HRESULT ControlObject::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    *out = newTypeInfo(kControlInterfaceType);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Names are looked up in the same member table that Invoke uses, so an id obtained here selects
// the same row there.
HRESULT ControlObject::GetIDsOfNames(const IID&, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    return dispatchIdsOfNames(controlMembers(), names, count, ids);
}

HRESULT ControlObject::Invoke(DISPID id, const IID&, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* e, UINT* argErr) {
    // The cast picks this one interface out of the object's many bases, so a late-bound call runs
    // the same methods as a direct one.
    return dispatchInvoke(controlMembers(), *static_cast<IVexilStringUpdateCtrl*>(this), id, flags, params, result, e,
                          argErr);
}

// IVexilStringUpdateCtrl

HRESULT ControlObject::put_Enabled(VARIANT_BOOL value) { return report(control_.setEnabled(value != 0)); }

// Gives VARIANT_TRUE, which is -1, and not the number that was put: put_Enabled takes any non-zero
// value as true.
HRESULT ControlObject::get_Enabled(VARIANT_BOOL* p) {
    if (!p) return E_POINTER;
    *p = control_.Enabled() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ControlObject::Initialize() { return report(control_.Initialize()); }

HRESULT ControlObject::UpdateString(BSTR label, BSTR text, std::int16_t colour, std::int16_t flash) {
    // The strings are passed as views, without a copy made here; the caller still owns both BSTRs.
    return report(control_.UpdateString(viewOf(label), viewOf(text), colour, flash));
}

HRESULT ControlObject::get_ConnectMode(std::int16_t* p) { return getValue(p, control_.ConnectMode()); }

HRESULT ControlObject::put_ConnectMode(std::int16_t v) { return report(control_.setConnectMode(v)); }

HRESULT ControlObject::get_NetworkAddress(BSTR* p) {
    if (!p) return E_POINTER;
    *p = nullptr;
    return report(guarded(text::kGetNetworkAddress, [&] {
        // An address that is unset succeeds with a null BSTR, while one set to an empty string
        // yields an allocated empty BSTR.
        if (const auto& a = control_.NetworkAddress()) *p = newString(*a);
        return Result{};
    }));
}

HRESULT ControlObject::put_NetworkAddress(BSTR v) { return report(control_.setNetworkAddress(viewOf(v))); }

HRESULT ControlObject::get_NetworkPort(std::int16_t* p) { return getValue(p, control_.NetworkPort()); }

HRESULT ControlObject::put_NetworkPort(std::int16_t v) { return report(control_.setNetworkPort(v)); }

HRESULT ControlObject::get_SerialComPort(BSTR* p) {
    // The text id names this property, so a failed conversion or allocation is reported as this
    // getter's own error.
    return getAnsi(p, text::kGetSerialComPort, control_.SerialComPort());
}

HRESULT ControlObject::put_SerialComPort(BSTR v) { return report(control_.setSerialComPort(viewOf(v))); }

// Copying a number cannot throw, so the numeric getters need neither guarded() nor a text id.
HRESULT ControlObject::get_SerialBaudRate(std::int32_t* p) { return getValue(p, control_.SerialBaudRate()); }

HRESULT ControlObject::put_SerialBaudRate(std::int32_t v) { return report(control_.setSerialBaudRate(v)); }

HRESULT ControlObject::get_SerialParity(BSTR* p) { return getAnsi(p, text::kGetSerialParity, control_.SerialParity()); }

HRESULT ControlObject::put_SerialParity(BSTR v) { return report(control_.setSerialParity(viewOf(v))); }

HRESULT ControlObject::get_SerialDataBits(std::int16_t* p) { return getValue(p, control_.SerialDataBits()); }

HRESULT ControlObject::put_SerialDataBits(std::int16_t v) { return report(control_.setSerialDataBits(v)); }

HRESULT ControlObject::get_SerialStopBits(float* p) { return getValue(p, control_.SerialStopBits()); }

HRESULT ControlObject::put_SerialStopBits(float v) { return report(control_.setSerialStopBits(v)); }

HRESULT ControlObject::get_SignAddress(std::int16_t* p) { return getValue(p, control_.SignAddress()); }

// As in the other setters, the value goes on unchanged and the logic decides; its answer, a
// refusal included, comes back through report().
HRESULT ControlObject::put_SignAddress(std::int16_t v) { return report(control_.setSignAddress(v)); }

}  // namespace vexil::str
