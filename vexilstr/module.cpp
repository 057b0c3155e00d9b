// The library's exports: the class factories of the control and its three
// pages, the unload check, and the registration in the suite's registry file.
#include "vexilstr/module.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>

#include "platform/com/com_types.h"
#include "platform/folders.h"
#include "vexilstr/control_object.h"
#include "vexilstr/page_object.h"
#include "vexilstr/registration.h"
#include "vexilstr/ui/page_views.h"
#include "vexilstr/vexilstr.h"

namespace vexil::str {

using namespace vexil::com;

namespace module {
namespace {
std::atomic<long> objects{0};
std::atomic<long> locks{0};
}  // namespace
void objectCreated() { ++objects; }
void objectDestroyed() { --objects; }
void lock() { ++locks; }
void unlock() { --locks; }
long count() { return objects + locks; }
}  // namespace module

namespace {

// The class factories of the object map; static, so their references count nothing.
class Factory final : public IClassFactory {
public:
    explicit Factory(const CLSID& clsid) : clsid_(clsid) {}
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        if (isNull(&iid)) return *out = nullptr, E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (isNull(&iid)) return E_POINTER;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (clsid_ == CLSID_VexilStringUpdateCtrl) return createControl(iid, out);
        return createPage(clsid_, ui::pageViews(), iid, out);
    }
    HRESULT LockServer(BOOL lockIt) override {
        if (lockIt) module::lock();
        else module::unlock();
        return S_OK;
    }
    const CLSID& clsid() const { return clsid_; }

private:
    CLSID clsid_;
};

// The object map: the control, then the communication, string-update and about pages.
Factory factories[] = {Factory(CLSID_VexilStringUpdateCtrl), Factory(CLSID_BdxSignCommunicationProp),
                       Factory(CLSID_VexilStringUpdateCtrlProps), Factory(CLSID_CVexilStringUpdateCtrlAbout)};

// The library's own absolute path, for "%MODULE%".
std::string modulePath() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    const auto p = std::filesystem::absolute(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : p.string();
}

}  // namespace

}  // namespace vexil::str

extern "C" {

vexil::com::HRESULT DllGetClassObject(const vexil::com::CLSID& clsid, const vexil::com::IID& iid, void** out) {
    using namespace vexil::com;
    if (!out) return E_POINTER;
    *out = nullptr;
    if (isNull(&clsid) || isNull(&iid)) return E_POINTER;
    for (auto& f : vexil::str::factories)
        if (f.clsid() == clsid) return f.QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

vexil::com::HRESULT DllCanUnloadNow() {
    return vexil::str::module::count() == 0 ? vexil::com::S_OK : vexil::com::S_FALSE;
}

vexil::com::HRESULT DllRegisterServer() {
    try {
        return vexil::str::registerServer(vexil::folders::registryFile(), vexil::str::modulePath())
                   ? vexil::com::S_OK
                   : vexil::com::E_FAIL;
    } catch (...) {
        return vexil::com::E_UNEXPECTED;
    }
}

vexil::com::HRESULT DllUnregisterServer() {
    try {
        return vexil::str::unregisterServer(vexil::folders::registryFile(), vexil::str::modulePath())
                   ? vexil::com::S_OK
                   : vexil::com::E_FAIL;
    } catch (...) {
        return vexil::com::E_UNEXPECTED;
    }
}
}
