#include "vexilstr/type_library.h"

#include "vexilstr/control/control_texts.h"
#include "vexilstr/vexilstr.h"

namespace vexil::str {

namespace {

using namespace vexil::com;

constexpr WORD kIn = PARAMFLAG_FIN;
constexpr WORD kRet = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

constexpr ParamDesc kPutBool[] = {{nullptr, VT_BOOL, kIn}};
constexpr ParamDesc kGetBool[] = {{u"pbool", VT_BOOL, kRet}};
constexpr ParamDesc kUpdate[] = {
    {u"bstrLabel", VT_BSTR, kIn},
    {u"bstrText", VT_BSTR, kIn},
    {u"nColor", VT_I2, kIn},
    {u"nFlash", VT_I2, kIn},
};
constexpr ParamDesc kGetShort[] = {{u"pVal", VT_I2, kRet}};
constexpr ParamDesc kPutShort[] = {{nullptr, VT_I2, kIn}};
constexpr ParamDesc kGetString[] = {{u"pVal", VT_BSTR, kRet}};
constexpr ParamDesc kPutString[] = {{nullptr, VT_BSTR, kIn}};
constexpr ParamDesc kGetLong[] = {{u"pVal", VT_I4, kRet}};
constexpr ParamDesc kPutLong[] = {{nullptr, VT_I4, kIn}};
constexpr ParamDesc kGetFloat[] = {{u"pVal", VT_R4, kRet}};
constexpr ParamDesc kPutFloat[] = {{nullptr, VT_R4, kIn}};

constexpr MemberDesc kMembers[] = {
    {u"Enabled", dispid::kEnabled, INVOKE_PROPERTYPUT, 7, kPutBool, nullptr},
    {u"Enabled", dispid::kEnabled, INVOKE_PROPERTYGET, 8, kGetBool, nullptr},
    {u"Initialize", dispid::kInitialize, INVOKE_FUNC, 9, {}, u"method Initialize"},
    {u"UpdateString", dispid::kUpdateString, INVOKE_FUNC, 10, kUpdate, u"method UpdateString"},
    {u"ConnectMode", dispid::kConnectMode, INVOKE_PROPERTYGET, 11, kGetShort, u"property ConnectMode"},
    {u"ConnectMode", dispid::kConnectMode, INVOKE_PROPERTYPUT, 12, kPutShort, u"property ConnectMode"},
    {u"NetworkAddress", dispid::kNetworkAddress, INVOKE_PROPERTYGET, 13, kGetString, u"property NetworkAddress"},
    {u"NetworkAddress", dispid::kNetworkAddress, INVOKE_PROPERTYPUT, 14, kPutString, u"property NetworkAddress"},
    {u"NetworkPort", dispid::kNetworkPort, INVOKE_PROPERTYGET, 15, kGetShort, u"property NetworkPort"},
    {u"NetworkPort", dispid::kNetworkPort, INVOKE_PROPERTYPUT, 16, kPutShort, u"property NetworkPort"},
    {u"SerialComPort", dispid::kSerialComPort, INVOKE_PROPERTYGET, 17, kGetString, u"property SerialComPort"},
    {u"SerialComPort", dispid::kSerialComPort, INVOKE_PROPERTYPUT, 18, kPutString, u"property SerialComPort"},
    {u"SerialBaudRate", dispid::kSerialBaudRate, INVOKE_PROPERTYGET, 19, kGetLong, u"property SerialBaudRate"},
    {u"SerialBaudRate", dispid::kSerialBaudRate, INVOKE_PROPERTYPUT, 20, kPutLong, u"property SerialBaudRate"},
    {u"SerialParity", dispid::kSerialParity, INVOKE_PROPERTYGET, 21, kGetString, u"property SerialParity"},
    {u"SerialParity", dispid::kSerialParity, INVOKE_PROPERTYPUT, 22, kPutString, u"property SerialParity"},
    {u"SerialDataBits", dispid::kSerialDataBits, INVOKE_PROPERTYGET, 23, kGetShort, u"property SerialDataBits"},
    {u"SerialDataBits", dispid::kSerialDataBits, INVOKE_PROPERTYPUT, 24, kPutShort, u"property SerialDataBits"},
    {u"SerialStopBits", dispid::kSerialStopBits, INVOKE_PROPERTYGET, 25, kGetFloat, u"property SerialStopBits"},
    {u"SerialStopBits", dispid::kSerialStopBits, INVOKE_PROPERTYPUT, 26, kPutFloat, u"property SerialStopBits"},
    {u"SignAddress", dispid::kSignAddress, INVOKE_PROPERTYGET, 27, kGetShort, u"property SignAddress"},
    {u"SignAddress", dispid::kSignAddress, INVOKE_PROPERTYPUT, 28, kPutShort, u"property SignAddress"},
};

}  // namespace

const TypeDescription kControlInterfaceType{u"IVexilStringUpdateCtrl",
                                            IID_IVexilStringUpdateCtrl,
                                            TKIND_INTERFACE,
                                            TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE,
                                            u"IVexilStringUpdateCtrl Interface",
                                            1,
                                            0,
                                            kMembers,
                                            {}};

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
constexpr ImplementedType kClassInterfaces[] = {
    {&kControlInterfaceType, IMPLTYPEFLAG_FDEFAULT},
    {&kControlEventsType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
};
}  // namespace

const TypeDescription kControlClassType{u"VexilStringUpdateCtrl",
                                        CLSID_VexilStringUpdateCtrl,
                                        TKIND_COCLASS,
                                        TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL,
                                        u"Vexil String Update Control",
                                        1,
                                        0,
                                        {},
                                        kClassInterfaces};

std::span<const MemberDesc> controlMembers() { return kMembers; }

}  // namespace vexil::str
