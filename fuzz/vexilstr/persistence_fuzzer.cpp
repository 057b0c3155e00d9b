// The control's saved properties of arbitrary bytes, loaded through the real
// object: as a stream (IPersistStreamInit) or as the "Contents" stream of a
// storage (IPersistStorage), as the first byte picks. A load that succeeds
// leaves a control whose saved bytes load into a fresh control and save
// again the same; a load that fails answers one of its failure codes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "platform/com/ole.h"
#include "platform/com/stream.h"
#include "vexilstr/control_object.h"
#include "vexilstr/vexilstr.h"

using vexil::fuzz::check;

namespace {

using namespace vexil::com;

Ref<IPersistStreamInit> newControl() {
    Ref<IPersistStreamInit> c;
    check(vexil::str::createControl(IID_IPersistStreamInit, c.putVoid()) == S_OK && c);
    return c;
}

std::string saved(IPersistStreamInit& control) {
    Ref<IStream> out = Ref<IStream>::adopt(newMemoryStream());
    check(control.Save(out.get(), 1) == S_OK);
    return *memoryStreamBytes(out.get());
}

HRESULT loadIntoStorage(IPersistStreamInit& control, std::string bytes) {
    Ref<IStorage> storage = Ref<IStorage>::adopt(newMemoryStorage());
    Ref<IStream> contents;
    check(storage->CreateStream(u"Contents", STGM_CREATE | STGM_WRITE, 0, 0, contents.put()) == S_OK);
    ULONG written = 0;
    check(contents->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written) == S_OK);
    contents.reset();
    Ref<IPersistStorage> persist;
    check(control.QueryInterface(IID_IPersistStorage, persist.putVoid()) == S_OK);
    return persist->Load(storage.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes(vexil::fuzz::asText(data + 1, size - 1));
    Ref<IPersistStreamInit> control = newControl();
    HRESULT h;
    if (data[0] & 1) {
        h = loadIntoStorage(*control, bytes);
    } else {
        Ref<IStream> in = Ref<IStream>::adopt(newMemoryStream(bytes));
        h = control->Load(in.get());
    }
    if (h != S_OK) {
        // A null string where the setter takes none is E_UNEXPECTED.
        check(h == STG_E_READFAULT || h == E_FAIL || h == E_INVALIDARG || h == E_UNEXPECTED);
        return 0;
    }
    check(control->IsDirty() == S_FALSE);
    const std::string first = saved(*control);
    Ref<IPersistStreamInit> again = newControl();
    Ref<IStream> in = Ref<IStream>::adopt(newMemoryStream(first));
    check(again->Load(in.get()) == S_OK);
    check(saved(*again) == first);
    return 0;
}
