// Rows of an interface's member table (MemberDesc, dispatch.h) made from
// the interface's own members, so that one row holds all that is known of a
// member: its name, DISPID, kind, vtable slot, parameters and help string
// for the type information, and the adaptor that Invoke calls it through.
//
//     constexpr ParamDesc kGetLevel[] = {{u"pVal", VT_I2, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};
//     constexpr MemberDesc kMembers[] = {
//         member<&IThing::get_Level, kGetLevel>(u"Level", 3, INVOKE_PROPERTYGET, 7, u"property Level"),
//     };
//
// The parameter list chooses the VARIANT field of each argument by its
// type (VT_BOOL and VT_I2 are both 16-bit in C++, so the list is what tells
// them apart); the member's C++ signature must agree with it, and a row
// whose kind does not match its parameters does not compile. A getter's
// value (its last parameter, FOUT | FRETVAL) becomes the result only when
// the member succeeds. Arguments reach the member as Invoke converted them:
// a BSTR is passed on as it is, null or not.
#pragma once

#include <cstddef>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/dispatch.h"

namespace vexil::com {

namespace member_table {

/// The VARIANT field that holds a value of type `Vt`.
template <VARTYPE Vt>
inline constexpr auto kField = nullptr;
template <>
inline constexpr auto kField<VT_I2> = &VARIANT::iVal;
template <>
inline constexpr auto kField<VT_BOOL> = &VARIANT::boolVal;
template <>
inline constexpr auto kField<VT_I4> = &VARIANT::lVal;
template <>
inline constexpr auto kField<VT_R4> = &VARIANT::fltVal;
template <>
inline constexpr auto kField<VT_BSTR> = &VARIANT::bstrVal;

template <VARTYPE Vt>
using FieldType = std::remove_reference_t<decltype(std::declval<VARIANT&>().*kField<Vt>)>;

template <class Method>
struct MethodOf;
template <class I, class... Args>
struct MethodOf<HRESULT (I::*)(Args...)> {
    using Interface = I;
    template <std::size_t N>
    using Arg = std::tuple_element_t<N, std::tuple<Args...>>;
    static constexpr std::size_t kArity = sizeof...(Args);
};

constexpr bool isRetval(const ParamDesc& p) { return (p.flags & PARAMFLAG_FRETVAL) != 0; }

template <const auto& Params>
constexpr bool hasRetval() {
    return std::size(Params) > 0 && isRetval(Params[std::size(Params) - 1]);
}

// Does parameter N of the list agree with argument N of the member?
template <class M, const auto& Params, std::size_t N>
constexpr bool agrees() {
    using Arg = typename M::template Arg<N>;
    if constexpr (isRetval(Params[N])) return std::is_same_v<Arg, FieldType<Params[N].type>*>;
    else return std::is_same_v<Arg, FieldType<Params[N].type>>;
}

template <auto Method, const auto& Params>
constexpr bool signatureAgrees() {
    using M = MethodOf<decltype(Method)>;
    if constexpr (M::kArity != std::size(Params)) {
        return false;
    } else {
        return []<std::size_t... N>(std::index_sequence<N...>) { return (agrees<M, Params, N>() && ...); }
        (std::make_index_sequence<M::kArity>{});
    }
}

template <auto Method, const auto& Params>
HRESULT call(IUnknown& object, std::span<VARIANT> args, VARIANT& result) {
    using M = MethodOf<decltype(Method)>;
    auto& self = static_cast<typename M::Interface&>(object);
    constexpr std::size_t kIn = std::size(Params) - (hasRetval<Params>() ? 1 : 0);
    return [&]<std::size_t... N>(std::index_sequence<N...>) {
        if constexpr (hasRetval<Params>()) {
            constexpr VARTYPE vt = Params[kIn].type;
            FieldType<vt> value{};
            const HRESULT h = (self.*Method)(args[N].*kField<Params[N].type>..., &value);
            if (succeeded(h)) {
                result.vt = vt;
                result.*kField<vt> = value;
            }
            return h;
        } else {
            return (self.*Method)(args[N].*kField<Params[N].type>...);
        }
    }
    (std::make_index_sequence<kIn>{});
}

// Called only when a row's kind disagrees with its parameters, which makes
// the table's constant initialisation fail to compile.
void kindDisagreesWithParameters();

}  // namespace member_table

/// The row of `Method` (a member of its interface), with the parameter list
/// `Params` (a constant array of ParamDesc) and its adaptor.
template <auto Method, const auto& Params>
constexpr MemberDesc member(const char16_t* name, DISPID id, InvokeKind kind, int slot, const char16_t* help) {
    static_assert(member_table::signatureAgrees<Method, Params>(),
                  "the parameter list disagrees with the member's signature");
    const std::size_t count = std::size(Params);
    const bool getter = member_table::hasRetval<Params>();
    const bool fits = kind == INVOKE_PROPERTYGET                                    ? getter && count == 1
                      : kind == INVOKE_PROPERTYPUT || kind == INVOKE_PROPERTYPUTREF ? !getter && count == 1
                                                                                    : true;
    if (!fits) member_table::kindDisagreesWithParameters();
    return MemberDesc{name, id, kind, slot, Params, help, &member_table::call<Method, Params>};
}

}  // namespace vexil::com
