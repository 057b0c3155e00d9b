// The string update control as a host sees it: its identifiers and its
// automation interface IVexilStringUpdateCtrl, in vtable order (slots 0-6
// are those of IUnknown and IDispatch). A host loads libvexilstr.so, asks
// DllGetClassObject for the class factory of CLSID_VexilStringUpdateCtrl and
// creates the control; strings are BSTRs made by the library's SysAlloc*
// functions. A failing member returns its HRESULT and sets the thread's
// error information (GetErrorInfo of the library): its description is the
// control's text of the case, its source the ProgID, its GUID this IID.
#pragma once

#include "platform/com/dispatch.h"

namespace vexil::str {

using com::BSTR;
using com::HRESULT;
using com::VARIANT_BOOL;

inline constexpr com::CLSID CLSID_VexilStringUpdateCtrl{
    0xB92B9E5D, 0x989D, 0x11D4, {0xB2, 0xBF, 0x00, 0x10, 0x5A, 0xD4, 0x40, 0x20}};
inline constexpr com::GUID LIBID_VexilStringUpdateControl{
    0xB92B9E50, 0x989D, 0x11D4, {0xB2, 0xBF, 0x00, 0x10, 0x5A, 0xD4, 0x40, 0x20}};
inline constexpr com::IID IID_IVexilStringUpdateCtrl{
    0xB92B9E5C, 0x989D, 0x11D4, {0xB2, 0xBF, 0x00, 0x10, 0x5A, 0xD4, 0x40, 0x20}};
inline constexpr com::IID DIID__IVexilStringUpdateCtrlEvents{
    0xB92B9E5E, 0x989D, 0x11D4, {0xB2, 0xBF, 0x00, 0x10, 0x5A, 0xD4, 0x40, 0x20}};
// The property pages: communication, string update, about.
inline constexpr com::CLSID CLSID_BdxSignCommunicationProp{
    0xC2D4C3B6, 0x992B, 0x11D4, {0xB2, 0xC0, 0x00, 0x10, 0x5A, 0xD4, 0x40, 0x20}};
inline constexpr com::CLSID CLSID_VexilStringUpdateCtrlProps{
    0xAAF7BA71, 0x9B8D, 0x11D4, {0xB2, 0xC9, 0x00, 0x10, 0x5A, 0xD4, 0x40, 0x20}};
inline constexpr com::CLSID CLSID_CVexilStringUpdateCtrlAbout{
    0xAAF7BA77, 0x9B8D, 0x11D4, {0xB2, 0xC9, 0x00, 0x10, 0x5A, 0xD4, 0x40, 0x20}};

inline constexpr const char16_t* kProgId = u"Vexilstr.VexilStringUpdateCtrl.1";
inline constexpr const char16_t* kVersionIndependentProgId = u"Vexilstr.VexilStringUpdateCtrl";
inline constexpr const char16_t* kDescription = u"Vexil String Update Control";

/// OLEMISC flags: set-client-site-first, invisible at run time,
/// activate-when-visible, inside-out, can't-link-inside, recompose-on-resize.
inline constexpr com::DWORD kMiscStatus = 132497;

class IVexilStringUpdateCtrl : public com::IDispatch {
public:
    virtual HRESULT put_Enabled(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* pbool) = 0;
    virtual HRESULT Initialize() = 0;
    virtual HRESULT UpdateString(BSTR bstrLabel, BSTR bstrText, std::int16_t nColor, std::int16_t nFlash) = 0;
    virtual HRESULT get_ConnectMode(std::int16_t* pVal) = 0;
    virtual HRESULT put_ConnectMode(std::int16_t value) = 0;
    virtual HRESULT get_NetworkAddress(BSTR* pVal) = 0;
    virtual HRESULT put_NetworkAddress(BSTR value) = 0;
    virtual HRESULT get_NetworkPort(std::int16_t* pVal) = 0;
    virtual HRESULT put_NetworkPort(std::int16_t value) = 0;
    virtual HRESULT get_SerialComPort(BSTR* pVal) = 0;
    virtual HRESULT put_SerialComPort(BSTR value) = 0;
    virtual HRESULT get_SerialBaudRate(std::int32_t* pVal) = 0;
    virtual HRESULT put_SerialBaudRate(std::int32_t value) = 0;
    virtual HRESULT get_SerialParity(BSTR* pVal) = 0;
    virtual HRESULT put_SerialParity(BSTR value) = 0;
    virtual HRESULT get_SerialDataBits(std::int16_t* pVal) = 0;
    virtual HRESULT put_SerialDataBits(std::int16_t value) = 0;
    virtual HRESULT get_SerialStopBits(float* pVal) = 0;
    virtual HRESULT put_SerialStopBits(float value) = 0;
    virtual HRESULT get_SignAddress(std::int16_t* pVal) = 0;
    virtual HRESULT put_SignAddress(std::int16_t value) = 0;

protected:
    ~IVexilStringUpdateCtrl() = default;
};

}  // namespace vexil::str

namespace vexil::com {
template <>
struct InterfaceId<str::IVexilStringUpdateCtrl> {
    static constexpr const IID& value = str::IID_IVexilStringUpdateCtrl;
};
}  // namespace vexil::com

extern "C" {
/// The library's exports (plain C symbols).
vexil::com::HRESULT DllGetClassObject(const vexil::com::CLSID& clsid, const vexil::com::IID& iid, void** out);
vexil::com::HRESULT DllCanUnloadNow();
vexil::com::HRESULT DllRegisterServer();
vexil::com::HRESULT DllUnregisterServer();
}
