// Type information: the content of a type library, as data, exposed through
// ITypeInfo so that a host can discover an object's members (names, GUIDs,
// DISPIDs, kinds, parameter names and types, help strings).
//
// A TypeDescription describes one type: an interface (its members in
// vtable order, see MemberDesc in dispatch.h), a dispinterface, or a class
// with the interfaces it implements. newTypeInfo makes the object over it;
// the description must outlive every object made from it (it is constant
// data of the program).
//
// What the object answers: GetTypeAttr, GetFuncDesc, GetNames,
// GetIDsOfNames, GetDocumentation, GetRefTypeOfImplType, GetImplTypeFlags,
// GetRefTypeInfo and the Release* calls. Invoke runs through the instance's
// IDispatch. GetTypeComp, GetVarDesc (no type has variables), GetDllEntry,
// AddressOfMember, CreateInstance, GetMops and GetContainingTypeLib answer
// E_NOTIMPL (TYPE_E_ELEMENTNOTFOUND for GetVarDesc).
#pragma once

#include <span>

#include "platform/com/dispatch.h"

namespace vexil::com {

inline constexpr IID IID_ITypeInfo{0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

enum TYPEKIND : std::int32_t {
    TKIND_ENUM = 0,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION,
};

enum FUNCKIND : std::int32_t {
    FUNC_VIRTUAL = 0,
    FUNC_PUREVIRTUAL = 1,
    FUNC_NONVIRTUAL = 2,
    FUNC_STATIC = 3,
    FUNC_DISPATCH = 4,
};

inline constexpr std::int32_t CC_STDCALL = 4;

// Type flags.
inline constexpr WORD TYPEFLAG_FCANCREATE = 0x2;
inline constexpr WORD TYPEFLAG_FCONTROL = 0x20;
inline constexpr WORD TYPEFLAG_FDUAL = 0x40;
inline constexpr WORD TYPEFLAG_FOLEAUTOMATION = 0x100;
inline constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;

// Flags of a class's interfaces.
inline constexpr std::int32_t IMPLTYPEFLAG_FDEFAULT = 0x1;
inline constexpr std::int32_t IMPLTYPEFLAG_FSOURCE = 0x2;

using HREFTYPE = DWORD;

struct TYPEDESC {
    TYPEDESC* lptdesc;  ///< the pointed-to type when vt is VT_PTR
    VARTYPE vt;
};
struct PARAMDESC {
    void* pparamdescex;
    WORD wParamFlags;
};
struct ELEMDESC {
    TYPEDESC tdesc;
    PARAMDESC paramdesc;
};
struct IDLDESC {
    std::uintptr_t dwReserved;
    WORD wIDLFlags;
};

struct TYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
};

struct FUNCDESC {
    MEMBERID memid;
    HRESULT* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    InvokeKind invkind;
    std::int32_t callconv;
    std::int16_t cParams;
    std::int16_t cParamsOpt;
    std::int16_t oVft;
    std::int16_t cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
};

struct VARDESC;
class ITypeComp;
class ITypeLib;

class ITypeInfo : public IUnknown {
public:
    virtual HRESULT GetTypeAttr(TYPEATTR** out) = 0;
    virtual HRESULT GetTypeComp(ITypeComp** out) = 0;
    virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** out) = 0;
    virtual HRESULT GetVarDesc(UINT index, VARDESC** out) = 0;
    virtual HRESULT GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count) = 0;
    virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* out) = 0;
    virtual HRESULT GetImplTypeFlags(UINT index, std::int32_t* out) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
    virtual HRESULT Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argErr) = 0;
    /// Name, help string, help context and help file of the type (id
    /// MEMBERID_NIL) or of a member; any out-pointer may be null.
    virtual HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) = 0;
    virtual HRESULT GetDllEntry(MEMBERID id, InvokeKind kind, BSTR* dll, BSTR* name, WORD* ordinal) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** out) = 0;
    virtual HRESULT AddressOfMember(MEMBERID id, InvokeKind kind, void** out) = 0;
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    virtual HRESULT GetMops(MEMBERID id, BSTR* out) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib** out, UINT* index) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* attr) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC* desc) = 0;
    virtual void ReleaseVarDesc(VARDESC* desc) = 0;

protected:
    ~ITypeInfo() = default;
};

template <>
struct InterfaceId<ITypeInfo> {
    static constexpr const IID& value = IID_ITypeInfo;
};

inline constexpr MEMBERID MEMBERID_NIL = -1;

struct TypeDescription;

/// An interface that a class implements, with its IMPLTYPEFLAG_* flags.
struct ImplementedType {
    const TypeDescription* type;
    std::int32_t flags;
};

struct TypeDescription {
    const char16_t* name;
    GUID guid;
    TYPEKIND kind;
    WORD flags;  ///< TYPEFLAG_*
    const char16_t* help;
    WORD majorVersion;
    WORD minorVersion;
    std::span<const MemberDesc> members;
    std::span<const ImplementedType> implemented;  ///< a class's interfaces, in order
};

/// The type-info object over `type` (one reference); null when memory runs out.
ITypeInfo* newTypeInfo(const TypeDescription& type);

}  // namespace vexil::com
