// The library's exports: the class factory, the unload check, and the
// registration of the control's class in the suite's registry file.
#include "vexilstr/module.h"

#include "platform/com/com_types.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "vexilstr/control_object.h"
#include "vexilstr/vexilstr.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>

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

// The one class factory of the control; static, so its references count nothing.
class ControlFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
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
        if (outer) return CLASS_E_NOAGGREGATION;
        return createControl(iid, out);
    }
    HRESULT LockServer(BOOL lockIt) override {
        if (lockIt) module::lock();
        else module::unlock();
        return S_OK;
    }
};

ControlFactory factory;

// The library's own absolute path, for "%MODULE%".
std::string modulePath() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    const auto p = std::filesystem::absolute(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : p.string();
}

std::string narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

struct Entry {
    std::string key;
    std::string name;  // "@" for the key's default value
    std::string value;
};

// What the control's registration writes (keys below the classes root).
std::vector<Entry> controlEntries() {
    const std::string clsid = guidToString(CLSID_VexilStringUpdateCtrl);
    const std::string libid = guidToString(LIBID_VexilStringUpdateControl);
    const std::string progId = narrow(kProgId), vip = narrow(kVersionIndependentProgId);
    const std::string desc = narrow(kDescription), module = modulePath();
    const std::string key = "CLSID\\" + clsid;
    return {
        {progId, "@", desc},
        {progId + "\\CLSID", "@", clsid},
        {progId + "\\Insertable", "@", ""},
        {vip, "@", desc},
        {vip + "\\CLSID", "@", clsid},
        {vip + "\\CurVer", "@", progId},
        {key, "@", desc},
        {key + "\\ProgID", "@", progId},
        {key + "\\VersionIndependentProgID", "@", vip},
        {key + "\\Programmable", "@", ""},
        {key + "\\InprocServer32", "@", module},
        {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {key + "\\Control", "@", ""},
        {key + "\\Insertable", "@", ""},
        {key + "\\ToolboxBitmap32", "@", module + ", 202"},
        {key + "\\MiscStatus", "@", "0"},
        {key + "\\MiscStatus\\1", "@", std::to_string(kMiscStatus)},
        {key + "\\TypeLib", "@", libid},
        {key + "\\Version", "@", "1.0"},
        {key + "\\verb\\0", "@", "&Properties, 0, 2"},
        {"TypeLib\\" + libid + "\\1.0", "@", desc},
        {"TypeLib\\" + libid + "\\1.0\\0\\linux", "@", module},
        {"TypeLib\\" + libid + "\\1.0\\FLAGS", "@", "0"},
    };
}

}  // namespace

}  // namespace vexil::str

extern "C" {

vexil::com::HRESULT DllGetClassObject(const vexil::com::CLSID& clsid, const vexil::com::IID& iid, void** out) {
    using namespace vexil::com;
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(clsid == vexil::str::CLSID_VexilStringUpdateCtrl)) return CLASS_E_CLASSNOTAVAILABLE;
    return vexil::str::factory.QueryInterface(iid, out);
}

vexil::com::HRESULT DllCanUnloadNow() {
    return vexil::str::module::count() == 0 ? vexil::com::S_OK : vexil::com::S_FALSE;
}

vexil::com::HRESULT DllRegisterServer() {
    try {
        vexil::ProfileFile registry(vexil::folders::registryFile());
        for (const auto& e : vexil::str::controlEntries())
            if (!registry.writeString(e.key, e.name, e.value)) return vexil::com::E_FAIL;
        return vexil::com::S_OK;
    } catch (...) {
        return vexil::com::E_UNEXPECTED;
    }
}

vexil::com::HRESULT DllUnregisterServer() {
    try {
        vexil::ProfileFile registry(vexil::folders::registryFile());
        // Every key the registration wrote, and below the class key what it
        // replaced; the CLSID root key itself is never touched.
        std::vector<std::string> keys;
        for (const auto& e : vexil::str::controlEntries())
            if (keys.empty() || keys.back() != e.key) keys.push_back(e.key);
        for (const std::string& key : keys)
            if (!registry.deleteSection(key)) return vexil::com::E_FAIL;
        return vexil::com::S_OK;
    } catch (...) {
        return vexil::com::E_UNEXPECTED;
    }
}
}
