// libvexilstr.so: the exports live in the object library and the object
// layer; this file pulls them into the shared library.
#include "platform/com/bstr.h"
#include "platform/com/error_info.h"
#include "platform/com/variant.h"
#include "vexilstr/vexilstr.h"

namespace {

// Every export, referenced once so the linker keeps each from the archives.
[[maybe_unused]] void* const kExports[] = {
    reinterpret_cast<void*>(&DllCanUnloadNow),       reinterpret_cast<void*>(&DllGetClassObject),
    reinterpret_cast<void*>(&DllRegisterServer),     reinterpret_cast<void*>(&DllUnregisterServer),
    reinterpret_cast<void*>(&SysAllocString),        reinterpret_cast<void*>(&SysAllocStringLen),
    reinterpret_cast<void*>(&SysAllocStringByteLen), reinterpret_cast<void*>(&SysFreeString),
    reinterpret_cast<void*>(&SysStringLen),          reinterpret_cast<void*>(&SysStringByteLen),
    reinterpret_cast<void*>(&CoTaskMemAlloc),        reinterpret_cast<void*>(&CoTaskMemFree),
    reinterpret_cast<void*>(&GetErrorInfo),          reinterpret_cast<void*>(&SetErrorInfo),
    reinterpret_cast<void*>(&CreateErrorInfo),       reinterpret_cast<void*>(&VariantInit),
    reinterpret_cast<void*>(&VariantClear),
};

}  // namespace

extern "C" void* vexilstrExportTable() { return const_cast<void**>(kExports); }
