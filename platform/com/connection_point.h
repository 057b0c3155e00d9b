// Connection points: how an object calls back the sinks that a host
// connects (here, the property-change sink of a control).
//
// ConnectionPoint is a part of its container object: it shares the
// container's reference count (AddRef and Release go to the owner), so a
// host that holds the point keeps the object alive. Sinks are held with a
// reference of their own until Unadvise or until the point goes.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "platform/com/unknown.h"

namespace vexil::com {

inline constexpr IID IID_IConnectionPointContainer{
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IEnumConnectionPoints{
    0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPoint{0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IEnumConnections{0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IPropertyNotifySink{
    0x9BFBBC02, 0xEFF1, 0x101A, {0x84, 0xED, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

class IConnectionPointContainer;

struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

class IEnumConnections : public IUnknown {
public:
    virtual HRESULT Next(ULONG count, CONNECTDATA* out, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** out) = 0;

protected:
    ~IEnumConnections() = default;
};

class IConnectionPoint : public IUnknown {
public:
    virtual HRESULT GetConnectionInterface(IID* out) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
    /// Connects `sink` (which must answer the point's interface); the cookie
    /// names the connection for Unadvise. CONNECT_E_CANNOTCONNECT otherwise.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    /// CONNECT_E_NOCONNECTION for a cookie that names no connection.
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** out) = 0;

protected:
    ~IConnectionPoint() = default;
};

class IEnumConnectionPoints : public IUnknown {
public:
    virtual HRESULT Next(ULONG count, IConnectionPoint** out, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** out) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};

class IConnectionPointContainer : public IUnknown {
public:
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;
    /// CONNECT_E_NOCONNECTION when the object has no point for `iid`.
    virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

class IPropertyNotifySink : public IUnknown {
public:
    virtual HRESULT OnChanged(DISPID id) = 0;
    /// S_OK allows the change, S_FALSE refuses it.
    virtual HRESULT OnRequestEdit(DISPID id) = 0;

protected:
    ~IPropertyNotifySink() = default;
};

template <>
struct InterfaceId<IConnectionPointContainer> {
    static constexpr const IID& value = IID_IConnectionPointContainer;
};
template <>
struct InterfaceId<IConnectionPoint> {
    static constexpr const IID& value = IID_IConnectionPoint;
};
template <>
struct InterfaceId<IPropertyNotifySink> {
    static constexpr const IID& value = IID_IPropertyNotifySink;
};

/// One connection point of a container object.
class ConnectionPoint final : public IConnectionPoint {
public:
    /// `owner` is the container's IUnknown and `container` its container
    /// interface; both must outlive the point (it is a member of the owner).
    ConnectionPoint(const IID& iid, IUnknown& owner, IConnectionPointContainer& container)
        : iid_(iid), owner_(owner), container_(container) {}
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;
    ~ConnectionPoint() = default;

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override { return owner_.AddRef(); }
    ULONG Release() override { return owner_.Release(); }
    HRESULT GetConnectionInterface(IID* out) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** out) override;

    const IID& iid() const { return iid_; }
    /// Calls `f` with each connected sink (as the point's interface), in
    /// the order they connected. Sinks may connect or go meanwhile: `f`
    /// sees the sinks connected when the call began.
    void forEach(const std::function<void(IUnknown& sink)>& f);
    std::size_t size() const { return sinks_.size(); }
    /// Drops every connection.
    void clear() { sinks_.clear(); }

private:
    IID iid_;
    IUnknown& owner_;
    IConnectionPointContainer& container_;
    DWORD nextCookie_ = 1;
    std::vector<std::pair<DWORD, Ref<IUnknown>>> sinks_;
};

/// A new enumerator over `points` (each AddRef'd for the enumerator's life).
IEnumConnectionPoints* newConnectionPointEnum(std::span<IConnectionPoint* const> points);

}  // namespace vexil::com
