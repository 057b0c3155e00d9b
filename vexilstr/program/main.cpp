// vexilstr: puts one string on a sign from the command line, through the
// string update control, loaded as any host loads it: dlopen the library,
// DllGetClassObject, the class factory, then IDispatch by member names.
//
// The library is VEXILSTR_LIBRARY when set, else libvexilstr.so beside this
// program, in the installed module folder (../lib/<multiarch>/vexil) or in ../lib,
// else the loader's search path. On a failure the
// control's error description goes to standard error with the option it
// came from: exit 1; a bad command line exits 2.
//
// Text from the command line is read in the locale's encoding and handed to
// the control as wide strings, as any host hands its own. A device path
// given to --serial reaches the control as COM1 of a private device map (a
// temporary file named by VEXIL_PORTS for this process only).
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include "platform/com/error_info.h"
#include "platform/com/ole.h"
#include "platform/com/stream.h"
#include "platform/cp1252.h"
#include "platform/folders.h"
#include "ports/tcp/host_port.h"
#include "vexilstr/program/host_options.h"
#include "vexilstr/program/stored_control.h"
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

    /// A BSTR of command-line text (checked to be valid in the locale).
    VARIANT text(const std::string& localeText) {
        VARIANT v{};
        v.vt = VT_BSTR;
        const std::u16string wide = host::fromLocale(localeText).value_or(u"");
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

    /// Puts a property by its name; false (message printed after `origin`,
    /// the option it came from) when it fails.
    bool put(const char16_t* name, VARIANT value, const std::string& origin) {
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS p{&value, &putId, 1, 1};
        return invoke(name, DISPATCH_PROPERTYPUT, p, value.vt == VT_BSTR ? &value : nullptr, 1, origin);
    }
    /// Calls a method by its name with `args` in declaration order.
    bool call(const char16_t* name, std::vector<VARIANT> args, const std::string& origin) {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS p{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        return invoke(name, DISPATCH_METHOD, p, reversed.data(), reversed.size(), origin);
    }

private:
    bool invoke(const char16_t* name, WORD flags, DISPPARAMS& p, VARIANT* owned, std::size_t ownedCount,
                const std::string& origin) {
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
        std::fprintf(stderr, "vexilstr: %s: %s\n", origin.c_str(), message.c_str());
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
        const std::optional<std::string> bytes = host::readStoredControl(*o.load, error);
        if (!bytes) {
            std::fprintf(stderr, "vexilstr: --load %s: %s\n", o.load->c_str(), error.c_str());
            return 1;
        }
        Ref<IStream> in = Ref<IStream>::adopt(newMemoryStream(*bytes));
        Ref<IPersistStreamInit> persist = control.query<IPersistStreamInit>();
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
            std::fprintf(stderr, "vexilstr: --load %s: %s\n", o.load->c_str(), why.c_str());
            return 1;
        }
    }

    auto said = [](const char* flag, const std::string& value) { return std::string(flag) + " " + value; };
    bool ok = true;
    if (o.serial)
        ok = ok && ctl.put(u"ConnectMode", Host::number(0), said("--serial", *o.serial)) &&
             ctl.put(u"SerialComPort", ctl.text(host::isDevicePath(*o.serial) ? "COM1" : *o.serial),
                     said("--serial", *o.serial));
    if (o.tcpHost) {
        const std::string tcp =
            said("--tcp", vexil::ports::hostPortText(*o.tcpHost, static_cast<std::uint16_t>(*o.tcpPort)));
        ok = ok && ctl.put(u"ConnectMode", Host::number(1), tcp) &&
             ctl.put(u"NetworkAddress", ctl.text(*o.tcpHost), tcp) &&
             ctl.put(u"NetworkPort", Host::number(static_cast<std::int16_t>(*o.tcpPort)), tcp);
    }
    if (o.baud) ok = ok && ctl.put(u"SerialBaudRate", Host::number(*o.baud), said("--baud", std::to_string(*o.baud)));
    if (o.parity) ok = ok && ctl.put(u"SerialParity", ctl.text(*o.parity), said("--parity", *o.parity));
    if (o.dataBits)
        ok = ok &&
             ctl.put(u"SerialDataBits", Host::number(*o.dataBits), said("--data-bits", std::to_string(*o.dataBits)));
    if (o.stopBits) {
        char stop[16];
        std::snprintf(stop, sizeof stop, "%g", static_cast<double>(*o.stopBits));
        ok = ok && ctl.put(u"SerialStopBits", Host::real(*o.stopBits), said("--stop-bits", stop));
    }
    if (o.address)
        ok = ok && ctl.put(u"SignAddress", Host::number(*o.address), said("--address", std::to_string(*o.address)));
    if (!ok) return 1;

    if (o.text) {
        if (!ctl.call(u"Initialize", {}, "the link")) return 1;
        if (!ctl.call(u"UpdateString",
                      {ctl.text(o.label), ctl.text(*o.text), Host::number(o.colour), Host::number(o.flash ? 1 : 0)},
                      "the sign"))
            return 1;
    }
    // Stored only once the text was sent (or when there was none to send).
    if (o.save) {
        Ref<IStream> out = Ref<IStream>::adopt(newMemoryStream());
        Ref<IPersistStreamInit> persist = control.query<IPersistStreamInit>();
        const std::optional<std::string> bytes =
            succeeded(persist->Save(out.get(), 1)) ? memoryStreamBytes(out.get()) : std::nullopt;
        if (!bytes) error = "the control did not give its settings";
        if (!bytes || !host::writeStoredControl(*o.save, *bytes, error)) {
            std::fprintf(stderr, "vexilstr: --save %s: %s\n", o.save->c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}

// A device path as COM1 of a device map of this process's own; removed at exit.
class PrivateDeviceMap {
public:
    bool make(const std::string& device) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::string name = std::string(runtime && *runtime ? runtime : "/tmp") + "/vexilstr-ports-XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0) return false;
        path_ = name;
        const std::string text = "[Ports]\nCOM1=" + device + "\n";
        const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return ok && ::setenv("VEXIL_PORTS", path_.c_str(), 1) == 0;
    }
    ~PrivateDeviceMap() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }

private:
    std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(host::kUsage, stdout);
        std::fputs("\n", stdout);
        std::fputs(host::kHelp, stdout);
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
    PrivateDeviceMap devices;
    if (options->serial && host::isDevicePath(*options->serial) && !devices.make(*options->serial)) {
        std::fprintf(stderr, "vexilstr: --serial %s: no private device map can be made\n", options->serial->c_str());
        return 1;
    }
    return run(*options);
}
