/*
 * Keeps one error object per thread and passes it from a failing interface call to its caller.
 * reportError fills a new object through ICreateErrorInfo, queries it for IErrorInfo and puts that
 * in the thread's slot; taking it out moves the slot's reference to the taker. The slot is a plain
 * thread_local pointer that owns one reference, and a second thread_local object releases it when
 * the thread ends. The extern "C" functions check their arguments and forward to the C++ ones.
 */
#include "platform/com/error_info.h"

#include <atomic>
#include <new>

namespace vexil::com {

namespace {

class ErrorObject final : public RefCounted<ErrorObject, IErrorInfo, ICreateErrorInfo> {
public:
    // Release deletes the object; the destructor is for it alone.
    template <class, class...>
    friend class vexil::com::RefCounted;
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        if (isNull(&iid)) return *out = nullptr, E_POINTER;
        // Both bases derive from IUnknown, so the cast has to name one. IID_IUnknown gives the
        // IErrorInfo side whichever interface is asked, which keeps the object's identity pointer
        // constant.
        if (iid == IID_IUnknown || iid == IID_IErrorInfo) *out = static_cast<IErrorInfo*>(this);
        else if (iid == IID_ICreateErrorInfo) *out = static_cast<ICreateErrorInfo*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    HRESULT GetGUID(GUID* out) override {
        if (!out) return E_POINTER;
        *out = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* out) override { return copy(source_, out); }
    HRESULT GetDescription(BSTR* out) override { return copy(description_, out); }
    HRESULT GetHelpFile(BSTR* out) override { return copy(helpFile_, out); }
    HRESULT GetHelpContext(DWORD* out) override {
        if (!out) return E_POINTER;
        *out = context_;
        return S_OK;
    }

    HRESULT SetGUID(const GUID& guid) override {
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR s) override { return assign(source_, s); }
    HRESULT SetDescription(LPOLESTR s) override { return assign(description_, s); }
    HRESULT SetHelpFile(LPOLESTR s) override { return assign(helpFile_, s); }
    HRESULT SetHelpContext(DWORD context) override {
        context_ = context;
        return S_OK;
    }

private:
    ~ErrorObject() = default;

    static HRESULT copy(const std::optional<std::u16string>& s, BSTR* out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        // An unset string is a success with a null BSTR; past this point null can only mean that
        // allocation failed.
        if (!s) return S_OK;
        *out = allocBstr(*s);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT assign(std::optional<std::u16string>& s, LPOLESTR text) {
        if (!text) s.reset();
        else s = std::u16string(text);
        return S_OK;
    }

    GUID guid_ = GUID_NULL;
    std::optional<std::u16string> source_, description_, helpFile_;
    DWORD context_ = 0;
};

thread_local IErrorInfo* threadError = nullptr;

// Releases the thread's object when the thread ends.
struct ThreadSlot {
    ~ThreadSlot() {
        if (threadError) threadError->Release();
        threadError = nullptr;
    }
};
thread_local ThreadSlot threadSlot;

}  // namespace

ICreateErrorInfo* createErrorInfo() {
    auto* e = new (std::nothrow) ErrorObject;
    return e ? static_cast<ICreateErrorInfo*>(e) : nullptr;
}

// Naming threadSlot here makes the thread construct it and so run its destructor at exit; without
// that use the last object could stay unreleased.
void setThreadErrorInfo(IErrorInfo* info) {
    (void)&threadSlot;
    // AddRef comes before the old object's Release, so setting the object already held does not
    // destroy it: its count goes 1, 2, 1.
    if (info) info->AddRef();
    IErrorInfo* old = threadError;
    threadError = info;
    if (old) old->Release();
}

Ref<IErrorInfo> takeThreadErrorInfo() {
    IErrorInfo* p = threadError;
    threadError = nullptr;
    return Ref<IErrorInfo>::adopt(p);
}

Ref<IErrorInfo> peekThreadErrorInfo() { return Ref<IErrorInfo>::share(threadError); }

HRESULT reportError(HRESULT result, const IID& iid, std::u16string_view source, std::u16string_view description) {
    Ref<ICreateErrorInfo> create = Ref<ICreateErrorInfo>::adopt(createErrorInfo());
    if (!create) return result;
    create->SetGUID(iid);
    // The setters read up to a terminating null, which a string_view need not have, so both texts
    // are copied first.
    std::u16string s(source), d(description);
    create->SetSource(s.data());
    create->SetDescription(d.data());
    // The count is 1 after creation, 2 after the query and 3 once the slot holds it; the two local
    // Refs then drop it to 1.
    if (Ref<IErrorInfo> info = create.query<IErrorInfo>()) setThreadErrorInfo(info.get());
    return result;
}

}  // namespace vexil::com

extern "C" {

vexil::com::HRESULT SetErrorInfo(vexil::com::ULONG reserved, vexil::com::IErrorInfo* info) {
    if (reserved != 0) return vexil::com::E_INVALIDARG;
    vexil::com::setThreadErrorInfo(info);
    return vexil::com::S_OK;
}

vexil::com::HRESULT GetErrorInfo(vexil::com::ULONG reserved, vexil::com::IErrorInfo** out) {
    if (!out) return vexil::com::E_POINTER;
    *out = nullptr;
    if (reserved != 0) return vexil::com::E_INVALIDARG;
    *out = vexil::com::takeThreadErrorInfo().detach();
    return *out ? vexil::com::S_OK : vexil::com::S_FALSE;
}

vexil::com::HRESULT CreateErrorInfo(vexil::com::ICreateErrorInfo** out) {
    if (!out) return vexil::com::E_POINTER;
    *out = vexil::com::createErrorInfo();
    return *out ? vexil::com::S_OK : vexil::com::E_OUTOFMEMORY;
}
}
