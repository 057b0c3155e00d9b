// The control as a host sees it: libvexilstr.so loaded with dlopen, the
// control made through DllGetClassObject and its class factory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "platform/com/connection_point.h"
#include "platform/com/error_info.h"
#include "platform/com/ole.h"
#include "vexilstr/vexilstr.h"

namespace vexil::str::test {

using namespace vexil::com;

inline std::filesystem::path binDir() {
    const char* dir = std::getenv("VEXIL_BIN_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::canonical("/proc/self/exe").parent_path();
}

/// The library's exports, found by name.
struct Library {
    Library() {
        const auto path = binDir().parent_path() / "lib" / "libvexilstr.so";
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            ADD_FAILURE() << "dlopen " << path << ": " << ::dlerror();
            return;
        }
        getClassObject = reinterpret_cast<decltype(getClassObject)>(::dlsym(handle, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<decltype(canUnloadNow)>(::dlsym(handle, "DllCanUnloadNow"));
        allocString = reinterpret_cast<decltype(allocString)>(::dlsym(handle, "SysAllocString"));
        freeString = reinterpret_cast<decltype(freeString)>(::dlsym(handle, "SysFreeString"));
        getErrorInfo = reinterpret_cast<decltype(getErrorInfo)>(::dlsym(handle, "GetErrorInfo"));
    }
    void* handle = nullptr;
    HRESULT (*getClassObject)(const CLSID&, const IID&, void**) = nullptr;
    HRESULT (*canUnloadNow)() = nullptr;
    BSTR (*allocString)(const OLECHAR*) = nullptr;
    void (*freeString)(BSTR) = nullptr;
    HRESULT (*getErrorInfo)(ULONG, IErrorInfo**) = nullptr;
};

inline Library& library() {
    static Library lib;  // stays loaded for the test program's life
    return lib;
}

/// A BSTR of the library, freed with it.
class LibString {
public:
    explicit LibString(const char16_t* s) : p_(library().allocString(s)) {}
    ~LibString() { library().freeString(p_); }
    LibString(const LibString&) = delete;
    LibString& operator=(const LibString&) = delete;
    BSTR get() const { return p_; }

private:
    BSTR p_;
};

/// A new control through the class factory.
inline Ref<IVexilStringUpdateCtrl> newControl() {
    Ref<IClassFactory> factory;
    EXPECT_EQ(library().getClassObject(CLSID_VexilStringUpdateCtrl, IID_IClassFactory, factory.putVoid()), S_OK);
    Ref<IVexilStringUpdateCtrl> c;
    if (factory) {
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IVexilStringUpdateCtrl, c.putVoid()), S_OK);
    }
    return c;
}

/// The description of the thread's error information ("" when none).
inline std::u16string lastError() {
    IErrorInfo* info = nullptr;
    if (library().getErrorInfo(0, &info) != S_OK || !info) return {};
    BSTR d = nullptr;
    info->GetDescription(&d);
    std::u16string s = d ? std::u16string(d, SysStringLen(d)) : std::u16string();
    library().freeString(d);
    info->Release();
    return s;
}

/// UpdateString with library strings.
inline HRESULT update(IVexilStringUpdateCtrl& c, const char16_t* label, const char16_t* text, short colour = 1,
                      short flash = 0) {
    LibString l(label), t(text);
    return c.UpdateString(l.get(), t.get(), colour, flash);
}

}  // namespace vexil::str::test
