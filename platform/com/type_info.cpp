/*
 * Answers type information queries from a TypeDescription table that it refers to but doesn't
 * copy. Attributes and function descriptions are built on request and go back through the matching
 * release method. Function descriptions point into records that the object owns, so they are valid
 * only until released or until the object goes. Lookups by member id share one search, while name
 * lookup and invocation are passed on to the dispatch helper and to the instance itself.
 */
#include "platform/com/type_info.h"

#include <atomic>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace vexil::com {

namespace {

bool isOut(const ParamDesc& p) { return (p.flags & PARAMFLAG_FOUT) != 0; }

// A FUNCDESC with the records it points into.
struct FuncRecord {
    // Points into the two vectors below, so all three must live and die together.
    FUNCDESC desc{};
    std::vector<ELEMDESC> params;
    // Runs parallel to params: entry i is used only when parameter i is an output, and stays empty
    // otherwise.
    std::vector<TYPEDESC> pointed;  // the types that VT_PTR parameters point to
};

class TypeInfoObject final : public RefCounted<TypeInfoObject, ITypeInfo> {
public:
    // Release deletes the object; the destructor is for it alone.
    template <class, class...>
    friend class vexil::com::RefCounted;
    explicit TypeInfoObject(const TypeDescription& type) : type_(type) {}

    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        if (isNull(&iid)) return *out = nullptr, E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ITypeInfo) {
            *out = static_cast<ITypeInfo*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    // Hands over a separately allocated structure that the caller must return through
    // ReleaseTypeAttr. Fields not set here are zero, among them the count of variables.
    HRESULT GetTypeAttr(TYPEATTR** out) override {
        if (!out) return E_POINTER;
        auto* a = new (std::nothrow) TYPEATTR{};
        if (!a) return E_OUTOFMEMORY;
        a->guid = type_.guid;
        a->lcid = 0;
        a->memidConstructor = MEMBERID_NIL;
        a->memidDestructor = MEMBERID_NIL;
        a->typekind = type_.kind;
        // Gives the range for GetFuncDesc, whose index runs from 0 to one less than this.
        a->cFuncs = static_cast<WORD>(type_.members.size());
        a->cImplTypes = static_cast<WORD>(type_.implemented.size());
        int slots = 0;
        // The table size follows from the highest slot and not from the number of members, since
        // slots may have gaps or be shared. A highest slot of 7 means 8 entries, or 64 bytes with
        // 8-byte pointers.
        for (const MemberDesc& m : type_.members) slots = std::max(slots, m.slot + 1);
        a->cbSizeVft = static_cast<WORD>(slots * static_cast<int>(sizeof(void*)));
        a->cbSizeInstance = sizeof(void*);
        a->cbAlignment = alignof(void*);
        a->wTypeFlags = type_.flags;
        a->wMajorVerNum = type_.majorVersion;
        a->wMinorVerNum = type_.minorVersion;
        a->tdescAlias.vt = VT_EMPTY;
        *out = a;
        return S_OK;
    }
    void ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }

    HRESULT GetTypeComp(ITypeComp** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

    // Translates one member into a FUNCDESC inside a record that the object keeps until
    // ReleaseFuncDesc. Each call builds a new record, so two requests for the same index must be
    // released separately.
    HRESULT GetFuncDesc(UINT index, FUNCDESC** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index >= type_.members.size()) return TYPE_E_ELEMENTNOTFOUND;
        const MemberDesc& m = type_.members[index];
        auto rec = std::make_unique<FuncRecord>();
        rec->params.resize(m.params.size());
        // Sized once, before the loop, because parameters store addresses of these elements and a
        // later growth would move them.
        rec->pointed.resize(m.params.size());
        for (std::size_t i = 0; i < m.params.size(); ++i) {
            const ParamDesc& p = m.params[i];
            ELEMDESC& e = rec->params[i];
            // A parameter not marked as output is reported as input even if its description has no
            // flags. An output keeps its flags unchanged, so one that is both stays both.
            e.paramdesc.wParamFlags = isOut(p) ? p.flags : static_cast<WORD>(p.flags | PARAMFLAG_FIN);
            if (isOut(p)) {
                // The table stores the type behind an output's pointer. An output of type VT_BSTR
                // therefore becomes VT_PTR, with lptdesc leading to an entry that says VT_BSTR.
                rec->pointed[i].vt = p.type;
                e.tdesc.vt = VT_PTR;
                e.tdesc.lptdesc = &rec->pointed[i];
            } else {
                e.tdesc.vt = p.type;
            }
        }
        FUNCDESC& d = rec->desc;
        d.memid = m.id;
        d.lprgelemdescParam = rec->params.empty() ? nullptr : rec->params.data();
        d.funckind = type_.kind == TKIND_DISPATCH ? FUNC_DISPATCH : FUNC_PUREVIRTUAL;
        d.invkind = m.kind;
        d.callconv = CC_STDCALL;
        d.cParams = static_cast<std::int16_t>(m.params.size());
        // A byte offset into the function table: slot 7 gives 56 with 8-byte pointers.
        d.oVft = static_cast<std::int16_t>(m.slot * static_cast<int>(sizeof(void*)));
        d.elemdescFunc.tdesc.vt = VT_HRESULT;
        // The address is taken before the move empties rec. Moving the unique_ptr doesn't move the
        // record, so this address stays valid and serves as the map key.
        FUNCDESC* p = &rec->desc;
        funcs_[p] = std::move(rec);
        *out = p;
        return S_OK;
    }
    // Destroys the description together with its parameter arrays. A pointer that isn't in the map
    // is ignored.
    void ReleaseFuncDesc(FUNCDESC* desc) override { funcs_.erase(desc); }

    // These types describe no variables, so each index is answered as not found.
    HRESULT GetVarDesc(UINT, VARDESC** out) override {
        if (out) *out = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    void ReleaseVarDesc(VARDESC*) override {}

    // Puts the member's name first and its parameters' names after it, up to max entries. The
    // array must have room for max, and the caller frees the strings. With one named parameter and
    // max 1, only the member's name is returned and count is 1.
    HRESULT GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count) override {
        if (!names || !count) return E_POINTER;
        *count = 0;
        const MemberDesc* m = find(id);
        if (!m) return TYPE_E_ELEMENTNOTFOUND;
        std::vector<const char16_t*> all{m->name};
        // Unnamed parameters are left out, so a later name moves up and its place need not match
        // the parameter's index.
        for (const ParamDesc& p : m->params)
            if (p.name) all.push_back(p.name);
        UINT n = 0;
        for (; n < max && n < all.size(); ++n) names[n] = SysAllocString(all[n]);
        *count = n;
        return S_OK;
    }

    // The handle is the index plus one, which keeps 0 free as an invalid handle. GetRefTypeInfo
    // reverses this: index 0 becomes handle 1, which leads back to entry 0.
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* out) override {
        if (!out) return E_POINTER;
        if (index >= type_.implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
        *out = index + 1;
        return S_OK;
    }
    HRESULT GetImplTypeFlags(UINT index, std::int32_t* out) override {
        if (!out) return E_POINTER;
        if (index >= type_.implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
        *out = type_.implemented[index].flags;
        return S_OK;
    }
    // Makes a new type information object on each call, with a reference that the caller must
    // release.
    HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (ref == 0 || ref > type_.implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
        *out = newTypeInfo(*type_.implemented[ref - 1].type);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
        return dispatchIdsOfNames(type_.members, names, count, ids);
    }
    HRESULT Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                   UINT* argErr) override {
        if (!instance) return E_INVALIDARG;
        if (!(type_.flags & (TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE))) return E_NOTIMPL;
        // The cast from void* adjusts nothing, so instance must be exactly an IDispatch pointer,
        // not one to another interface of the object. The flag test above turns away types that
        // don't offer dispatch. GUID_NULL fills an argument that IDispatch reserves.
        return static_cast<IDispatch*>(instance)->Invoke(id, GUID_NULL, 0, flags, params, result, excepInfo, argErr);
    }

    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override {
        const char16_t* n = nullptr;
        const char16_t* h = nullptr;
        // MEMBERID_NIL asks about the type itself; other ids are looked up among the members.
        if (id == MEMBERID_NIL) {
            n = type_.name;
            h = type_.help;
        } else if (const MemberDesc* m = find(id)) {
            n = m->name;
            // A property's help string may stand on either of its members.
            for (const MemberDesc& other : type_.members)
                if (other.id == id && other.help) {
                    h = other.help;
                    break;
                }
        } else {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        // Each output is optional. Strings are allocated for the caller, who must free them.
        if (name) *name = SysAllocString(n);
        if (doc) *doc = SysAllocString(h);
        if (helpContext) *helpContext = 0;
        if (helpFile) *helpFile = nullptr;
        return S_OK;
    }

    HRESULT GetDllEntry(MEMBERID, InvokeKind, BSTR*, BSTR*, WORD*) override { return E_NOTIMPL; }
    HRESULT AddressOfMember(MEMBERID, InvokeKind, void** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT CreateInstance(IUnknown*, const IID&, void** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetMops(MEMBERID, BSTR* out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetContainingTypeLib(ITypeLib** out, UINT* index) override {
        if (out) *out = nullptr;
        if (index) *index = 0;
        return E_NOTIMPL;
    }

private:
    ~TypeInfoObject() = default;

    // Returns the first member with this id, or null. The members of a property can share an id,
    // so table order decides which of them supplies the name and parameters.
    const MemberDesc* find(MEMBERID id) const {
        for (const MemberDesc& m : type_.members)
            if (m.id == id) return &m;
        return nullptr;
    }

    // Held by reference, so the description must outlive this object.
    const TypeDescription& type_;
    // Owns the descriptions handed out, keyed by the address the caller holds. Those never
    // released are freed with the object.
    std::map<FUNCDESC*, std::unique_ptr<FuncRecord>> funcs_;
};

}  // namespace

// Returns null when memory runs out. The description must stay alive as long as the result is in
// use.
ITypeInfo* newTypeInfo(const TypeDescription& type) { return new (std::nothrow) TypeInfoObject(type); }

}  // namespace vexil::com
