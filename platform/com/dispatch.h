// IDispatch, and a table-driven helper that implements GetIDsOfNames and
// Invoke over a description of an interface's members (the same description
// that the type-info object of type_info.h exposes).
//
// Invoke converts each argument to the parameter's type (changeType) before
// the member runs; results:
//   DISP_E_MEMBERNOTFOUND   no member with that DISPID and kind
//   DISP_E_BADPARAMCOUNT    too few or too many arguments
//   DISP_E_TYPEMISMATCH     an argument that does not convert (argErr tells
//                           which, counted from the last as the platform does)
//   DISP_E_OVERFLOW         an argument out of the parameter's range
//   DISP_E_PARAMNOTFOUND    a named argument that is no parameter
//   DISP_E_EXCEPTION        the member failed and the caller gave an
//                           EXCEPINFO: it holds the member's HRESULT in
//                           scode and the thread's error information
// Without an EXCEPINFO a failing member's own HRESULT is returned.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace vexil::com {

class ITypeInfo;

inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
template <>
struct InterfaceId<class IDispatch> {
    static constexpr const IID& value = IID_IDispatch;
};

inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_ENABLED = -514;

struct DISPPARAMS {
    VARIANTARG* rgvarg;  ///< the arguments, last first
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;  ///< the receiver frees these with SysFreeString
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    HRESULT scode;
};

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) = 0;
    /// names[0] is the member, further names its parameters; ids get their
    /// DISPIDs (parameters: their positions). DISP_E_UNKNOWNNAME when any
    /// name is unknown (those ids are DISPID_UNKNOWN).
    virtual HRESULT GetIDsOfNames(const IID& riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, const IID& riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argErr) = 0;

protected:
    ~IDispatch() = default;
};

// Kinds of members, as the type library's INVOKEKIND.
enum InvokeKind : std::int32_t {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8,
};

inline constexpr WORD PARAMFLAG_NONE = 0;
inline constexpr WORD PARAMFLAG_FIN = 0x1;
inline constexpr WORD PARAMFLAG_FOUT = 0x2;
inline constexpr WORD PARAMFLAG_FRETVAL = 0x8;

/// One parameter of a member. A getter's value is its one out-parameter
/// (flags FOUT | FRETVAL, type the value's), which Invoke returns as the result.
struct ParamDesc {
    const char16_t* name;  ///< may be null (unnamed)
    VARTYPE type;          ///< VT_I2, VT_BSTR, ... (a pointer to it when out)
    WORD flags;
};

/// Runs one member on `object`, the interface pointer whose table holds it:
/// `args` hold the in-arguments converted to their types, in declaration
/// order; `result` receives a getter's value (VT_EMPTY before).
using MemberAdaptor = HRESULT (*)(IUnknown& object, std::span<VARIANT> args, VARIANT& result);

/// One member of an interface, in vtable order.
struct MemberDesc {
    const char16_t* name;
    DISPID id;
    InvokeKind kind;
    int slot;  ///< the member's vtable slot
    std::span<const ParamDesc> params;
    const char16_t* help;          ///< may be null
    MemberAdaptor call = nullptr;  ///< calls the member in `slot` (member_table.h makes it)
};

/// Runs a member: `args` hold the in-arguments converted to their types, in
/// declaration order; `result` receives a getter's value (VT_EMPTY before).
using MemberCall = std::function<HRESULT(const MemberDesc& member, std::span<VARIANT> args, VARIANT& result)>;

/// GetIDsOfNames over `members`; names match without regard to ASCII letter case.
HRESULT dispatchIdsOfNames(std::span<const MemberDesc> members, LPOLESTR* names, UINT count, DISPID* ids);

/// Invoke over `members`, with the results listed at the top of this file.
HRESULT dispatchInvoke(std::span<const MemberDesc> members, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* excepInfo, UINT* argErr, const MemberCall& call);
/// The same on `object`, each member run by its own adaptor (MemberDesc::call;
/// DISP_E_MEMBERNOTFOUND for a member without one).
HRESULT dispatchInvoke(std::span<const MemberDesc> members, IUnknown& object, DISPID id, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

}  // namespace vexil::com
