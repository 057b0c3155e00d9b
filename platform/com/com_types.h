// The basic types of the object layer: the suite's stand-in for the
// platform's component object model. Every type here has a fixed size and a
// plain layout, so a C host, or a scripting host through a foreign-function
// interface, can use the same records.
//
// HRESULT classes (the platform's values):
//   success          S_OK, S_FALSE
//   caller's mistake E_INVALIDARG, E_POINTER, E_NOINTERFACE, CLASS_E_NOAGGREGATION,
//                    the DISP_E_* results of IDispatch, CONNECT_E_NOCONNECTION
//   not supported    E_NOTIMPL, CLASS_E_CLASSNOTAVAILABLE, OLE_E_ADVISENOTSUPPORTED
//   system failure   E_FAIL, E_UNEXPECTED, the STG_E_* results of streams and storages
//   out of memory    E_OUTOFMEMORY
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexil::com {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using UINT = std::uint32_t;
using BOOL = std::int32_t;
using LONG = std::int32_t;
using DISPID = std::int32_t;
using MEMBERID = DISPID;
using LCID = std::uint32_t;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;
/// A BSTR points at the first character; a 32-bit byte count stands just
/// before it and a NUL after the last character. Null and empty differ.
using BSTR = OLECHAR*;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr HRESULT hr(std::uint32_t value) { return static_cast<HRESULT>(value); }
constexpr bool succeeded(HRESULT h) { return h >= 0; }
constexpr bool failed(HRESULT h) { return h < 0; }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = hr(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = hr(0x80004002);
inline constexpr HRESULT E_POINTER = hr(0x80004003);
inline constexpr HRESULT E_FAIL = hr(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = hr(0x8000FFFF);
inline constexpr HRESULT E_INVALIDARG = hr(0x80070057);
inline constexpr HRESULT E_OUTOFMEMORY = hr(0x8007000E);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = hr(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hr(0x80040111);
inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = hr(0x80040003);
inline constexpr HRESULT OLE_E_NOCONNECTION = hr(0x80040004);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = hr(0x80040200);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = hr(0x80040202);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hr(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = hr(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = hr(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = hr(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = hr(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = hr(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = hr(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = hr(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = hr(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = hr(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = hr(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = hr(0x8002000F);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = hr(0x8002802B);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = hr(0x80030001);
inline constexpr HRESULT STG_E_FILENOTFOUND = hr(0x80030002);
inline constexpr HRESULT STG_E_ACCESSDENIED = hr(0x80030005);
inline constexpr HRESULT STG_E_INVALIDPOINTER = hr(0x80030009);
inline constexpr HRESULT STG_E_WRITEFAULT = hr(0x8003001D);
inline constexpr HRESULT STG_E_READFAULT = hr(0x8003001E);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = hr(0x80030050);
inline constexpr HRESULT STG_E_INVALIDNAME = hr(0x800300FC);

/// The platform's 16-byte identifier, in its field layout.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;

/// Whether the address of a GUID reference is null: a C caller passes GUIDs
/// by pointer, and may pass NULL (call as isNull(&iid)). The empty asm keeps
/// the compiler from taking the check away on the grounds that a reference
/// is always bound.
inline bool isNull(const GUID* p) {
    asm("" : "+r"(p));
    return p == nullptr;
}

constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

/// The registry's text form, upper-case: "{B92B9E5D-989D-11D4-B2BF-00105AD44020}".
std::string guidToString(const GUID& guid);
/// Reads the text form, with or without braces, in either letter case;
/// nullopt for anything else.
std::optional<GUID> guidFromString(std::string_view text);

struct SIZEL {
    LONG cx;
    LONG cy;
};
struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using RECT = RECTL;
struct POINTL {
    LONG x;
    LONG y;
};

}  // namespace vexil::com
