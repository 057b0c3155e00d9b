// Reference-counted interfaces in the platform's vtable layout.
//
// An interface is a class with pure virtual members only and no virtual
// destructor, so its table is exactly its members in declaration order
// (QueryInterface, AddRef, Release, then the interface's own), each called
// with the object as its first argument: what a C host sees as
// `obj->lpVtbl->Method(obj, ...)`. An object with several interfaces has one
// table pointer per interface; QueryInterface hands out the matching one.
//
// Ownership: an interface pointer handed out (by QueryInterface, a create
// call or an out-parameter) carries one reference, which the receiver gives
// back with Release. `Ref<T>` does that for C++ callers.
#pragma once

#include <atomic>
#include <cstddef>
#include <iterator>
#include <utility>

#include "platform/com/com_types.h"

namespace vexil::com {

// The platform's identifiers of the standard interfaces.
inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    /// A new object, asked for `iid`. Aggregation is not supported: a
    /// non-null `outer` gives CLASS_E_NOAGGREGATION.
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    /// Counts (`lock` true) or uncounts a lock of the module.
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

/// The identifier of an interface type, for QueryInterface with Ref<T>.
template <class T>
struct InterfaceId;
template <>
struct InterfaceId<IUnknown> {
    static constexpr const IID& value = IID_IUnknown;
};
template <>
struct InterfaceId<IClassFactory> {
    static constexpr const IID& value = IID_IClassFactory;
};

/// AddRef and Release of an object that deletes itself with its last
/// reference, for the interfaces it derives from (one table pointer each).
/// The count starts at one: the creator's reference. `Derived` is the class
/// deleted (final, or with a virtual destructor); QueryInterface stays its
/// own. Safe to count from several threads.
template <class Derived, class... Interfaces>
class RefCounted : public Interfaces... {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete static_cast<Derived*>(this);
        return n;
    }

protected:
    RefCounted() = default;
    ~RefCounted() = default;

private:
    std::atomic<ULONG> refs_{1};
};

/// One interface an object answers: its IID and the table pointer handed out
/// for it (`answer<Object, Interface>(iid)` makes the row).
template <class Object>
struct AnsweredInterface {
    const IID* iid;
    void* (*pointer)(Object& object);
};

template <class Object, class Interface>
constexpr AnsweredInterface<Object> answer(const IID& iid) {
    return {&iid, [](Object& object) -> void* { return static_cast<Interface*>(&object); }};
}

/// QueryInterface over `Table` (a constant array of AnsweredInterface rows,
/// looked up in its order): the first row of `iid` gives the pointer, with a
/// reference added; E_NOINTERFACE (and a null `*out`) when no row has it,
/// E_POINTER (and a null `*out`) for a null `iid`, E_POINTER for a null `out`. The rows are unrolled at compile time,
/// so the lookup compares against constant IIDs as a written-out chain would.
template <const auto& Table, class Object>
HRESULT queryInterface(Object& object, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    if (isNull(&iid)) return *out = nullptr, E_POINTER;
    void* found = nullptr;
    [&]<std::size_t... N>(std::index_sequence<N...>) {
        (void)((*Table[N].iid == iid && (found = Table[N].pointer(object), true)) || ...);
    }
    (std::make_index_sequence<std::size(Table)>{});
    *out = found;
    if (!found) return E_NOINTERFACE;
    object.AddRef();
    return S_OK;
}

/// Holds one reference to an interface pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    /// Takes over the reference that `p` carries.
    static Ref adopt(T* p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    /// Takes a reference of its own.
    static Ref share(T* p) {
        if (p) p->AddRef();
        return adopt(p);
    }
    Ref(const Ref& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() { reset(); }
    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    /// For out-parameters: releases what is held, then gives the slot.
    T** put() {
        reset();
        return &p_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    /// Gives up the reference to the caller.
    T* detach() { return std::exchange(p_, nullptr); }

    /// QueryInterface for another interface type; empty when not answered.
    template <class U>
    Ref<U> query() const {
        Ref<U> out;
        if (p_) p_->QueryInterface(InterfaceId<U>::value, out.putVoid());
        return out;
    }

private:
    T* p_ = nullptr;
};

/// Task memory of the object layer (what the platform hands out for arrays
/// returned by interfaces, such as property-page lists). Free with taskFree.
void* taskAlloc(std::size_t bytes);
void taskFree(void* p);

}  // namespace vexil::com
