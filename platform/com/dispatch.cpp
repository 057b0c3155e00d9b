/*
 * Serves late-bound calls from a table of member descriptions. dispatchIdsOfNames turns a member
 * name into its DISPID and parameter names into their indexes; dispatchInvoke takes those numbers
 * back with the arguments. Both overloads go through invokeMember, which picks the member, puts
 * the arguments in declaration order, converts them to the declared types, makes the call and
 * passes on the result or the error. The two halves must agree on how parameters are numbered: by
 * position in the full list, out-parameters included.
 */
#include "platform/com/dispatch.h"

#include <vector>

#include "platform/com/error_info.h"

namespace vexil::com {

namespace {

// Folds only A to Z; any other letter must match exactly.
char16_t lowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool sameName(const char16_t* a, const char16_t* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
    // The loop stops at the end of the shorter name, so both must be at their NUL here: "Port" and
    // "Ports" differ.
    return *a == *b;
}

bool isOut(const ParamDesc& p) { return (p.flags & PARAMFLAG_FOUT) != 0; }

InvokeKind kindOf(WORD flags, bool isGetterCandidate) {
    // When both put flags are set, the plain put wins.
    if (flags & DISPATCH_PROPERTYPUT) return INVOKE_PROPERTYPUT;
    if (flags & DISPATCH_PROPERTYPUTREF) return INVOKE_PROPERTYPUTREF;
    if ((flags & DISPATCH_PROPERTYGET) && isGetterCandidate) return INVOKE_PROPERTYGET;
    return INVOKE_FUNC;
}

void fillException(EXCEPINFO& e, HRESULT result) {
    // Overwrites the record without freeing strings already in it. The strings filled in below are
    // left for the caller to free.
    e = EXCEPINFO{};
    e.scode = result;
    if (Ref<IErrorInfo> info = peekThreadErrorInfo()) {
        info->GetSource(&e.bstrSource);
        info->GetDescription(&e.bstrDescription);
        info->GetHelpFile(&e.bstrHelpFile);
        info->GetHelpContext(&e.dwHelpContext);
    }
}

}  // namespace

HRESULT dispatchIdsOfNames(std::span<const MemberDesc> members, LPOLESTR* names, UINT count, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    if (count == 0) return S_OK;
    // Set before the lookup, so every id has a defined value even when the member name is unknown.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    const MemberDesc* found = nullptr;
    for (const MemberDesc& m : members)
        if (sameName(m.name, names[0])) {
            found = &m;
            break;
        }
    if (!found) return DISP_E_UNKNOWNNAME;
    ids[0] = found->id;
    HRESULT result = S_OK;
    for (UINT i = 1; i < count; ++i) {
        // Parameter names are looked up over every member of that DISPID
        // (a property's get and put share one).
        for (const MemberDesc& m : members) {
            if (m.id != found->id) continue;
            // The index counts out-parameters as well: for one out-parameter followed by one
            // in-parameter, the latter gets 1.
            for (std::size_t k = 0; k < m.params.size(); ++k)
                if (!isOut(m.params[k]) && sameName(m.params[k].name, names[i])) ids[i] = static_cast<DISPID>(k);
        }
        // The loop goes on after an unknown name, so the caller still gets the ids of the others.
        if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

namespace {

// Invoke's work around the call of the member, which `call` makes.
template <class Call>
HRESULT invokeMember(std::span<const MemberDesc> members, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                     EXCEPINFO* excepInfo, UINT* argErr, const Call& call) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    if (params->cArgs > 0 && !params->rgvarg) return E_INVALIDARG;
    if (params->cNamedArgs > params->cArgs) return E_INVALIDARG;
    if (params->cNamedArgs > 0 && !params->rgdispidNamedArgs) return E_INVALIDARG;

    // The member: a put asks for the put kind; a get (or a method call
    // without arguments of a getter) for the get kind or a method.
    const MemberDesc* member = nullptr;
    const bool asPut = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    for (const MemberDesc& m : members) {
        if (m.id != id) continue;
        if (asPut) {
            if (m.kind == kindOf(flags, false)) member = &m;
        } else if (m.kind == INVOKE_PROPERTYGET && (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) {
            member = &m;
        } else if (m.kind == INVOKE_FUNC && (flags & DISPATCH_METHOD)) {
            member = &m;
        }
        // The first fitting entry wins, so table order decides when a getter and a method share a
        // DISPID.
        if (member) break;
    }
    if (!member) return DISP_E_MEMBERNOTFOUND;

    // The in-parameters in declaration order.
    std::vector<std::size_t> inParams;
    for (std::size_t k = 0; k < member->params.size(); ++k)
        if (!isOut(member->params[k])) inParams.push_back(k);
    // The count must match exactly; there are no optional arguments, and a caller does not pass
    // out-parameters.
    if (params->cArgs != inParams.size()) return DISP_E_BADPARAMCOUNT;

    // Place each argument: named ones by their DISPID (DISPID_PROPERTYPUT
    // is the value of a put), the rest by position, last first.
    std::vector<const VARIANT*> placed(inParams.size(), nullptr);
    std::vector<UINT> origin(inParams.size(), 0);
    const UINT named = params->cNamedArgs;
    for (UINT n = 0; n < named; ++n) {
        const DISPID nid = params->rgdispidNamedArgs[n];
        std::size_t pos = 0;
        if (nid == DISPID_PROPERTYPUT && asPut) {
            // The new value of a property is its last in-parameter, after any indexes. The size is
            // at least 1 here, since a named argument exists and the counts match.
            pos = inParams.size() - 1;
        } else {
            bool ok = false;
            for (std::size_t i = 0; i < inParams.size(); ++i)
                if (static_cast<DISPID>(inParams[i]) == nid) pos = i, ok = true;
            if (!ok) {
                if (argErr) *argErr = n;
                return DISP_E_PARAMNOTFOUND;
            }
        }
        // Two names for the same parameter are refused; otherwise the second would replace the
        // first and leave another slot short.
        if (placed[pos]) return DISP_E_PARAMNOTFOUND;
        placed[pos] = &params->rgvarg[n];
        origin[pos] = n;
    }
    if (asPut && named == 0) return DISP_E_PARAMNOTOPTIONAL;
    // The caller's array holds the named arguments first, then the positional ones in reverse.
    // With 3 arguments, 1 of them named, the first free slot takes element 2 and the next takes
    // element 1.
    UINT next = params->cArgs;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i]) continue;
        if (next <= named) return DISP_E_BADPARAMCOUNT;
        --next;
        placed[i] = &params->rgvarg[next];
        origin[i] = next;
    }

    std::vector<VARIANT> args(inParams.size());
    for (VARIANT& a : args) variantInit(a);
    auto clearAll = [&args] {
        for (VARIANT& a : args) variantClear(a);
    };
    for (std::size_t i = 0; i < inParams.size(); ++i) {
        // Converts into a copy, so the caller's arguments stay as they were. On failure the
        // earlier copies are cleared, and `argErr` gets the index in the caller's array, not the
        // parameter's position.
        const HRESULT h = changeType(args[i], *placed[i], 0, member->params[inParams[i]].type);
        if (failed(h)) {
            clearAll();
            if (argErr) *argErr = origin[i];
            return h;
        }
    }

    VARIANT value;
    variantInit(value);
    const HRESULT h = call(*member, args, value);
    clearAll();
    if (failed(h)) {
        variantClear(value);
        if (excepInfo) {
            // The member's own code moves into `scode`, because the return value becomes
            // DISP_E_EXCEPTION. A caller that passes no record gets the member's code directly.
            fillException(*excepInfo, h);
            return DISP_E_EXCEPTION;
        }
        return h;
    }
    if (result) {
        // The old content is released first, so `result` must point to an initialised VARIANT. The
        // assignment then hands over what `value` owns, which is why it is not cleared on this
        // path.
        variantClear(*result);
        *result = value;
    } else {
        variantClear(value);
    }
    return h;
}

}  // namespace

HRESULT dispatchInvoke(std::span<const MemberDesc> members, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* excepInfo, UINT* argErr, const MemberCall& call) {
    return invokeMember(members, id, flags, params, result, excepInfo, argErr, call);
}

HRESULT dispatchInvoke(std::span<const MemberDesc> members, IUnknown& object, DISPID id, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
    return invokeMember(members, id, flags, params, result, excepInfo, argErr,
                        [&object](const MemberDesc& m, std::span<VARIANT> args, VARIANT& value) {
                            // A member without a call function fails like any other call, so with
                            // an exception record the caller sees DISP_E_EXCEPTION and finds
                            // DISP_E_MEMBERNOTFOUND in `scode`.
                            return m.call ? m.call(object, args, value) : DISP_E_MEMBERNOTFOUND;
                        });
}

}  // namespace vexil::com
