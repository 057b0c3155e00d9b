/*
 * Describes the control to COM clients as constant tables. Small parameter lists feed one member
 * table, which serves both the interface's type description and, through controlMembers, the calls
 * made by Invoke; sharing it keeps the two in step. The class description then ties the interface
 * and the event interface together by pointing to their descriptions.
 */
#include "vexilstr/type_library.h"

#include <array>

#include "platform/com/member_table.h"
#include "vexilstr/control/control_texts.h"
#include "vexilstr/vexilstr.h"

namespace vexil::str {

namespace {

using namespace vexil::com;

constexpr WORD kIn = PARAMFLAG_FIN;
// Marks the parameter through which a getter hands back its value; FRETVAL lets clients see it as
// the result of the property.
constexpr WORD kRet = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

// C++ has no built-in arrays of length zero, so the empty list is a std::array.
constexpr std::array<ParamDesc, 0> kNone{};
// The value given to a property put carries no name, here and in the other put lists.
constexpr ParamDesc kPutBool[] = {{nullptr, VT_BOOL, kIn}};
constexpr ParamDesc kGetBool[] = {{u"pbool", VT_BOOL, kRet}};
// Order and types have to follow UpdateString's own parameters: two strings, then two 16-bit
// integers.
constexpr ParamDesc kUpdate[] = {
    {u"bstrLabel", VT_BSTR, kIn},
    {u"bstrText", VT_BSTR, kIn},
    {u"nColor", VT_I2, kIn},
    {u"nFlash", VT_I2, kIn},
};
constexpr ParamDesc kGetShort[] = {{u"pVal", VT_I2, kRet}};
constexpr ParamDesc kPutShort[] = {{nullptr, VT_I2, kIn}};
// Shared by NetworkAddress, SerialComPort and SerialParity, so a change here alters the
// description of all three getters.
constexpr ParamDesc kGetString[] = {{u"pVal", VT_BSTR, kRet}};
constexpr ParamDesc kPutString[] = {{nullptr, VT_BSTR, kIn}};
constexpr ParamDesc kGetLong[] = {{u"pVal", VT_I4, kRet}};
constexpr ParamDesc kPutLong[] = {{nullptr, VT_I4, kIn}};
// The float lists serve SerialStopBits: a serial line can use 1.5 stop bits, which an integer
// could not hold.
constexpr ParamDesc kGetFloat[] = {{u"pVal", VT_R4, kRet}};
constexpr ParamDesc kPutFloat[] = {{nullptr, VT_R4, kIn}};

// The control's one member table: for each member of IVexilStringUpdateCtrl,
// in vtable order, its name, DISPID, kind, slot, parameters and help string
// (the type information) and the adaptor that Invoke calls it through.
using Ctrl = IVexilStringUpdateCtrl;
// Slots 0 to 6 belong to IUnknown (three methods) and IDispatch (four), so the control's own
// members start at 7 and the 22 rows end at 28. A getter and its setter share name and DISPID, and
// the kind tells them apart. Enabled has its setter first, unlike the other properties. A slot
// that disagrees with the interface's declaration would send clients that bind from the type
// information to the wrong method.
constexpr MemberDesc kMembers[] = {
    member<&Ctrl::put_Enabled, kPutBool>(u"Enabled", dispid::kEnabled, INVOKE_PROPERTYPUT, 7, nullptr),
    member<&Ctrl::get_Enabled, kGetBool>(u"Enabled", dispid::kEnabled, INVOKE_PROPERTYGET, 8, nullptr),
    member<&Ctrl::Initialize, kNone>(u"Initialize", dispid::kInitialize, INVOKE_FUNC, 9, u"method Initialize"),
    member<&Ctrl::UpdateString, kUpdate>(u"UpdateString", dispid::kUpdateString, INVOKE_FUNC, 10,
                                         u"method UpdateString"),
    member<&Ctrl::get_ConnectMode, kGetShort>(u"ConnectMode", dispid::kConnectMode, INVOKE_PROPERTYGET, 11,
                                              u"property ConnectMode"),
    member<&Ctrl::put_ConnectMode, kPutShort>(u"ConnectMode", dispid::kConnectMode, INVOKE_PROPERTYPUT, 12,
                                              u"property ConnectMode"),
    member<&Ctrl::get_NetworkAddress, kGetString>(u"NetworkAddress", dispid::kNetworkAddress, INVOKE_PROPERTYGET, 13,
                                                  u"property NetworkAddress"),
    member<&Ctrl::put_NetworkAddress, kPutString>(u"NetworkAddress", dispid::kNetworkAddress, INVOKE_PROPERTYPUT, 14,
                                                  u"property NetworkAddress"),
    member<&Ctrl::get_NetworkPort, kGetShort>(u"NetworkPort", dispid::kNetworkPort, INVOKE_PROPERTYGET, 15,
                                              u"property NetworkPort"),
    member<&Ctrl::put_NetworkPort, kPutShort>(u"NetworkPort", dispid::kNetworkPort, INVOKE_PROPERTYPUT, 16,
                                              u"property NetworkPort"),
    member<&Ctrl::get_SerialComPort, kGetString>(u"SerialComPort", dispid::kSerialComPort, INVOKE_PROPERTYGET, 17,
                                                 u"property SerialComPort"),
    member<&Ctrl::put_SerialComPort, kPutString>(u"SerialComPort", dispid::kSerialComPort, INVOKE_PROPERTYPUT, 18,
                                                 u"property SerialComPort"),
    member<&Ctrl::get_SerialBaudRate, kGetLong>(u"SerialBaudRate", dispid::kSerialBaudRate, INVOKE_PROPERTYGET, 19,
                                                u"property SerialBaudRate"),
    member<&Ctrl::put_SerialBaudRate, kPutLong>(u"SerialBaudRate", dispid::kSerialBaudRate, INVOKE_PROPERTYPUT, 20,
                                                u"property SerialBaudRate"),
    member<&Ctrl::get_SerialParity, kGetString>(u"SerialParity", dispid::kSerialParity, INVOKE_PROPERTYGET, 21,
                                                u"property SerialParity"),
    member<&Ctrl::put_SerialParity, kPutString>(u"SerialParity", dispid::kSerialParity, INVOKE_PROPERTYPUT, 22,
                                                u"property SerialParity"),
    member<&Ctrl::get_SerialDataBits, kGetShort>(u"SerialDataBits", dispid::kSerialDataBits, INVOKE_PROPERTYGET, 23,
                                                 u"property SerialDataBits"),
    member<&Ctrl::put_SerialDataBits, kPutShort>(u"SerialDataBits", dispid::kSerialDataBits, INVOKE_PROPERTYPUT, 24,
                                                 u"property SerialDataBits"),
    member<&Ctrl::get_SerialStopBits, kGetFloat>(u"SerialStopBits", dispid::kSerialStopBits, INVOKE_PROPERTYGET, 25,
                                                 u"property SerialStopBits"),
    member<&Ctrl::put_SerialStopBits, kPutFloat>(u"SerialStopBits", dispid::kSerialStopBits, INVOKE_PROPERTYPUT, 26,
                                                 u"property SerialStopBits"),
    member<&Ctrl::get_SignAddress, kGetShort>(u"SignAddress", dispid::kSignAddress, INVOKE_PROPERTYGET, 27,
                                              u"property SignAddress"),
    member<&Ctrl::put_SignAddress, kPutShort>(u"SignAddress", dispid::kSignAddress, INVOKE_PROPERTYPUT, 28,
                                              u"property SignAddress"),
};

}  // namespace

// A dual interface can be called through the vtable or through IDispatch. FOLEAUTOMATION promises
// Automation-compatible parameter types, which the rows above keep to with BOOL, BSTR, I2, I4 and
// R4; a new member has to do the same.
const TypeDescription kControlInterfaceType{u"IVexilStringUpdateCtrl",
                                            IID_IVexilStringUpdateCtrl,
                                            TKIND_INTERFACE,
                                            TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE,
                                            u"IVexilStringUpdateCtrl Interface",
                                            1,
                                            0,
                                            kMembers,
                                            {}};

// A dispinterface is called by DISPID through Invoke, not through vtable slots of its own. The
// member list is empty, so the type information declares no events.
const TypeDescription kControlEventsType{u"_IVexilStringUpdateCtrlEvents",
                                         DIID__IVexilStringUpdateCtrlEvents,
                                         TKIND_DISPATCH,
                                         TYPEFLAG_FDISPATCHABLE,
                                         u"_IVexilStringUpdateCtrlEvents Interface",
                                         1,
                                         0,
                                         {},
                                         {}};

namespace {
// A container takes the default entry for calls into the control, and the default source entry for
// events the control sends. The entries hold addresses, so both descriptions must be declared
// before this table.
constexpr ImplementedType kClassInterfaces[] = {
    {&kControlInterfaceType, IMPLTYPEFLAG_FDEFAULT},
    {&kControlEventsType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
};
}  // namespace

// A coclass lists interfaces instead of members. FCANCREATE says that clients can create it by its
// CLSID, and FCONTROL marks it as a control.
const TypeDescription kControlClassType{u"VexilStringUpdateCtrl",
                                        CLSID_VexilStringUpdateCtrl,
                                        TKIND_COCLASS,
                                        TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL,
                                        u"Vexil String Update Control",
                                        1,
                                        0,
                                        {},
                                        kClassInterfaces};

// The span refers to the static table, so it stays valid for the whole run.
std::span<const MemberDesc> controlMembers() { return kMembers; }

}  // namespace vexil::str
