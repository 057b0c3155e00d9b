// vexilstr: puts one string on a sign from the command line, through the
// string update control, loaded as any host loads it: dlopen the library,
// DllGetClassObject, the class factory, then IDispatch by member names.
//
// The library is VEXILSTR_LIBRARY when set, else libvexilstr.so beside this
// program, in the installed module folder (../lib/<multiarch>/vexil) or in ../lib,
// else the loader's search path. On a failure the
// control's error description goes to standard error: exit 1; a bad command
// line exits 2.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "platform/com/error_info.h"
#include "platform/com/ole.h"
#include "platform/com/stream.h"
#include "platform/cp1252.h"
#include "platform/folders.h"
#include "vexilstr/program/host_options.h"
#include "vexilstr/vexilstr.h"

namespace {

using namespace vexil::com;
namespace host = vexil::str::host;

// What the host takes from the library by name.
struct Library {
    void* handle = nullptr;
    HRESULT (*getClassObject)(const CLSID&, const IID&, void**) = nullptr;
    BSTR (*allocString)(const OLECHAR*) = nullptr;
    void (*freeString)(BSTR) = nullptr;
};

bool load(Library& lib, std::string& error) {
    std::vector<std::string> candidates;
    if (const char* env = std::getenv("VEXILSTR_LIBRARY"); env && *env) candidates.emplace_back(env);
    const auto here = vexil::folders::programFolder();
    for (const auto& p : {here / "libvexilstr.so", here.parent_path() / VEXILSTR_LIBDIR / "libvexilstr.so",
                          here.parent_path() / "lib" / "libvexilstr.so"})
        if (std::filesystem::exists(p)) candidates.push_back(p.string());
    candidates.emplace_back("libvexilstr.so");
    for (const std::string& c : candidates) {
        lib.handle = ::dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib.handle) break;
        error = ::dlerror();
    }
    if (!lib.handle) return false;
    lib.getClassObject = reinterpret_cast<decltype(lib.getClassObject)>(::dlsym(lib.handle, "DllGetClassObject"));
    lib.allocString = reinterpret_cast<decltype(lib.allocString)>(::dlsym(lib.handle, "SysAllocString"));
    lib.freeString = reinterpret_cast<decltype(lib.freeString)>(::dlsym(lib.handle, "SysFreeString"));
    if (!lib.getClassObject || !lib.allocString || !lib.freeString) {
        error = "the library lacks its exports";
        return false;
    }
    return true;
}

class Host {
public:
    Host(Library& lib, IDispatch* control) : lib_(lib), control_(control) {}

    VARIANT text(const std::string& ansi) {
        VARIANT v{};
        v.vt = VT_BSTR;
        const std::u16string wide = vexil::cp1252::toUtf16(ansi);
        v.bstrVal = lib_.allocString(wide.c_str());
        return v;
    }
    static VARIANT number(long n) {
        VARIANT v{};
        v.vt = VT_I4;
        v.lVal = static_cast<std::int32_t>(n);
        return v;
    }
    static VARIANT real(float f) {
        VARIANT v{};
        v.vt = VT_R4;
        v.fltVal = f;
        return v;
    }

    /// Puts a property by its name; false (message printed) when it fails.
    bool put(const char16_t* name, VARIANT value) {
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS p{&value, &putId, 1, 1};
        return invoke(name, DISPATCH_PROPERTYPUT, p, value.vt == VT_BSTR ? &value : nullptr, 1);
    }
    /// Calls a method by its name with `args` in declaration order.
    bool call(const char16_t* name, std::vector<VARIANT> args) {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS p{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        return invoke(name, DISPATCH_METHOD, p, reversed.data(), reversed.size());
    }

private:
    bool invoke(const char16_t* name, WORD flags, DISPPARAMS& p, VARIANT* owned, std::size_t ownedCount) {
        std::u16string n(name);
        LPOLESTR names[] = {n.data()};
        DISPID id = 0;
        HRESULT h = control_->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
        EXCEPINFO e{};
        if (succeeded(h)) h = control_->Invoke(id, GUID_NULL, 0, flags, &p, nullptr, &e, nullptr);
        for (std::size_t i = 0; owned && i < ownedCount; ++i)
            if (owned[i].vt == VT_BSTR) lib_.freeString(owned[i].bstrVal);
        if (succeeded(h)) return true;
        std::string message;
        if (h == DISP_E_EXCEPTION && e.bstrDescription)
            message = vexil::cp1252::toUtf8(vexil::cp1252::fromUtf16(e.bstrDescription));
        else
            message = "error 0x" + hex(static_cast<std::uint32_t>(h)) + " from " +
                      vexil::cp1252::toUtf8(vexil::cp1252::fromUtf16(n));
        std::fprintf(stderr, "vexilstr: %s\n", message.c_str());
        lib_.freeString(e.bstrDescription);
        lib_.freeString(e.bstrSource);
        lib_.freeString(e.bstrHelpFile);
        return false;
    }
    static std::string hex(std::uint32_t v) {
        char b[12];
        std::snprintf(b, sizeof b, "%08X", v);
        return b;
    }

    Library& lib_;
    IDispatch* control_;
};

int run(const host::Options& o) {
    Library lib;
    std::string error;
    if (!load(lib, error)) {
        std::fprintf(stderr, "vexilstr: cannot load libvexilstr.so: %s\n", error.c_str());
        return 1;
    }
    Ref<IClassFactory> factory;
    HRESULT h = lib.getClassObject(vexil::str::CLSID_VexilStringUpdateCtrl, IID_IClassFactory, factory.putVoid());
    Ref<IDispatch> control;
    if (succeeded(h)) h = factory->CreateInstance(nullptr, IID_IDispatch, control.putVoid());
    if (failed(h) || !control) {
        std::fprintf(stderr, "vexilstr: the control cannot be created (0x%08X)\n", static_cast<unsigned>(h));
        return 1;
    }
    Host ctl(lib, control.get());

    if (o.load) {
        HRESULT opened = S_OK;
        Ref<IStream> in = Ref<IStream>::adopt(openFileStream(*o.load, STGM_READ, &opened));
        Ref<IPersistStreamInit> persist = control.query<IPersistStreamInit>();
        if (!in) {
            std::fprintf(stderr, "vexilstr: cannot read %s\n", o.load->c_str());
            return 1;
        }
        if (HRESULT loaded = persist->Load(in.get()); failed(loaded)) {
            Ref<IErrorInfo> info;
            std::string why = "the file holds no settings of the control";
            using GetErrorInfoFn = HRESULT (*)(ULONG, IErrorInfo**);
            if (auto get = reinterpret_cast<GetErrorInfoFn>(::dlsym(lib.handle, "GetErrorInfo"));
                get && get(0, info.put()) == S_OK && info) {
                BSTR d = nullptr;
                info->GetDescription(&d);
                if (d) why = vexil::cp1252::toUtf8(vexil::cp1252::fromUtf16(d));
                lib.freeString(d);
            }
            std::fprintf(stderr, "vexilstr: %s: %s\n", o.load->c_str(), why.c_str());
            return 1;
        }
    }

    bool ok = true;
    if (o.serial) ok = ok && ctl.put(u"ConnectMode", Host::number(0)) && ctl.put(u"SerialComPort", ctl.text(*o.serial));
    if (o.tcpHost)
        ok = ok && ctl.put(u"ConnectMode", Host::number(1)) && ctl.put(u"NetworkAddress", ctl.text(*o.tcpHost)) &&
             ctl.put(u"NetworkPort", Host::number(static_cast<std::int16_t>(*o.tcpPort)));
    if (o.baud) ok = ok && ctl.put(u"SerialBaudRate", Host::number(*o.baud));
    if (o.parity) ok = ok && ctl.put(u"SerialParity", ctl.text(*o.parity));
    if (o.dataBits) ok = ok && ctl.put(u"SerialDataBits", Host::number(*o.dataBits));
    if (o.stopBits) ok = ok && ctl.put(u"SerialStopBits", Host::real(*o.stopBits));
    if (o.address) ok = ok && ctl.put(u"SignAddress", Host::number(*o.address));
    if (!ok) return 1;

    if (o.save) {
        HRESULT opened = S_OK;
        Ref<IStream> out = Ref<IStream>::adopt(openFileStream(*o.save, STGM_CREATE | STGM_WRITE, &opened));
        Ref<IPersistStreamInit> persist = control.query<IPersistStreamInit>();
        if (!out || failed(persist->Save(out.get(), 1)) || failed(out->Commit(0))) {
            std::fprintf(stderr, "vexilstr: cannot write %s\n", o.save->c_str());
            return 1;
        }
    }
    if (!o.text) return 0;
    if (!ctl.call(u"Initialize", {})) return 1;
    if (!ctl.call(u"UpdateString",
                  {ctl.text(o.label), ctl.text(*o.text), Host::number(o.colour), Host::number(o.flash ? 1 : 0)}))
        return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(host::kUsage, stdout);
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::printf("%s %s\n", host::kVersionName, VEXIL_VERSION);
        return 0;
    }
    std::string error;
    const auto options = host::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "vexilstr: %s\n%s", error.c_str(), host::kUsage);
        return 2;
    }
    return run(*options);
}
