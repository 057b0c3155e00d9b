/*
 * Keeps the list of sinks connected to an object and lets a host walk it. Advise stores a sink
 * under a new cookie, Unadvise removes it by that cookie, and forEach calls the sinks. Both the
 * enumerators and forEach work on copies that hold their own references, so the live list may
 * change while they run. Pointers handed out through out-parameters carry a reference that the
 * caller must release.
 */
#include "platform/com/connection_point.h"

#include <atomic>
#include <new>

namespace vexil::com {

namespace {

// An enumerator over a snapshot of items (each holding a reference).
template <class Interface, class Item, const IID& kIid>
class Enumerator final : public RefCounted<Enumerator<Interface, Item, kIid>, Interface> {
public:
    // Release deletes the object; the destructor is for it alone.
    friend class RefCounted<Enumerator, Interface>;
    explicit Enumerator(std::vector<Item> items, std::size_t pos = 0) : items_(std::move(items)), pos_(pos) {}

    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        // The comma expression nulls the out-parameter before returning, so the caller is not left
        // with a stale pointer.
        if (isNull(&iid)) return *out = nullptr, E_POINTER;
        if (iid == IID_IUnknown || iid == kIid) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    template <class Out>
    HRESULT next(ULONG count, Out* out, ULONG* fetched) {
        if (!out) return E_POINTER;
        // Without `fetched` the caller could not learn how many items a short batch holds, so it
        // may be left out only when asking for one.
        if (count != 1 && !fetched) return E_INVALIDARG;
        ULONG n = 0;
        // Each item given out has been AddRef'd. With 2 items left and a count of 3, two are
        // written, `fetched` becomes 2 and the result is S_FALSE.
        for (; n < count && pos_ < items_.size(); ++n, ++pos_) out[n] = give(items_[pos_]);
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        const std::size_t left = items_.size() - pos_;
        // The position stops at the end, which keeps `left` from wrapping in a later call:
        // skipping 5 with 2 left moves by 2 and gives S_FALSE.
        pos_ += std::min<std::size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        pos_ = 0;
        return S_OK;
    }
    // The clone copies the items and the current position; from then on the two advance
    // independently.
    HRESULT cloneInto(Interface** out) {
        if (!out) return E_POINTER;
        *out = new (std::nothrow) Enumerator(items_, pos_);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // The interface's own members.
    HRESULT Next(ULONG count, typename Item::Out* out, ULONG* fetched) override { return next(count, out, fetched); }
    HRESULT Clone(Interface** out) override { return cloneInto(out); }

private:
    ~Enumerator() = default;
    static typename Item::Out give(const Item& item) { return item.give(); }

    std::vector<Item> items_;
    std::size_t pos_;
};

struct ConnectionItem {
    using Out = CONNECTDATA;
    Ref<IUnknown> sink;
    DWORD cookie;
    CONNECTDATA give() const {
        sink->AddRef();
        return CONNECTDATA{sink.get(), cookie};
    }
};

struct PointItem {
    using Out = IConnectionPoint*;
    Ref<IConnectionPoint> point;
    IConnectionPoint* give() const {
        point->AddRef();
        return point.get();
    }
};

using ConnectionEnum = Enumerator<IEnumConnections, ConnectionItem, IID_IEnumConnections>;
using PointEnum = Enumerator<IEnumConnectionPoints, PointItem, IID_IEnumConnectionPoints>;

}  // namespace

HRESULT ConnectionPoint::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    if (isNull(&iid)) return *out = nullptr, E_POINTER;
    // IUnknown is answered with the point itself, not its owner, although the reference taken is
    // counted on the owner.
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* out) {
    if (!out) return E_POINTER;
    *out = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    container_.AddRef();
    *out = &container_;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    Ref<IUnknown> typed;
    // The sink is stored as the pointer it returns for the point's own interface, which is what
    // forEach later passes on. A success code with a null pointer is refused too.
    if (failed(sink->QueryInterface(iid_, typed.putVoid())) || !typed) return CONNECT_E_CANNOTCONNECT;
    // Connecting the same sink twice makes two entries with two cookies. Removing an entry does
    // not step the counter back: after 1 and 2, dropping 1 still makes the next cookie 3.
    const DWORD c = nextCookie_++;
    sinks_.emplace_back(c, std::move(typed));
    *cookie = c;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
        if (it->first == cookie) {
            // The sink is released after it left the list: its Release may call back.
            Ref<IUnknown> gone = std::move(it->second);
            // Erasing invalidates the iterator, so the function must leave the loop here.
            sinks_.erase(it);
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** out) {
    if (!out) return E_POINTER;
    std::vector<ConnectionItem> items;
    for (const auto& [cookie, sink] : sinks_) items.push_back(ConnectionItem{sink, cookie});
    *out = new (std::nothrow) ConnectionEnum(std::move(items));
    return *out ? S_OK : E_OUTOFMEMORY;
}

void ConnectionPoint::forEach(const std::function<void(IUnknown& sink)>& f) {
    // The copied references keep a sink alive if it disconnects during the loop; it is still
    // called if its turn has not come.
    std::vector<Ref<IUnknown>> snapshot;
    for (const auto& entry : sinks_) snapshot.push_back(entry.second);
    for (const Ref<IUnknown>& s : snapshot) f(*s.get());
}

IEnumConnectionPoints* newConnectionPointEnum(std::span<IConnectionPoint* const> points) {
    std::vector<PointItem> items;
    for (IConnectionPoint* p : points) items.push_back(PointItem{Ref<IConnectionPoint>::share(p)});
    // Null when the enumerator cannot be allocated, so the caller has to check.
    return new (std::nothrow) PointEnum(std::move(items));
}

}  // namespace vexil::com
