// The cost of one UpdateString to a pseudo-terminal sign (argument checks,
// conversion, the packet, the link's write and drain; the simulator is not
// running) beside a plain write(2) of the same 17 bytes to the same line;
// and the object shell's own paths: a property read and written by Invoke,
// and QueryInterface for the first and the last interface the control answers.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_stats.h"
#include "bench/discard_sink.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/ole.h"
#include "tests/support/device_map.h"
#include "tests/support/files.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"
#include "vexilstr/vexilstr.h"

namespace {

using namespace vexil::com;
using namespace vexil::str;

const char kPacket[] = "\x01Z01\x02GA\x07"
                       "0\x1C"
                       "2HELLO\x04";

// Reads what reached the far end, so the line never fills.
void drain(const vexil::test_support::PtyPair& pty) {
    char buf[4096];
    while (::read(pty.master(), buf, sizeof buf) > 0) {}
}

void UpdateStringToPty(benchmark::State& state) {
    vexil::test_support::TempDir runtime("vxb", "/tmp");
    vexil::test_support::ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime.path().string());
    vexil::test_support::DeviceMap devices;
    vexil::test_support::PtyPair pty;
    devices.map("COM3", pty.slavePath());
    Ref<IClassFactory> factory;
    DllGetClassObject(CLSID_VexilStringUpdateCtrl, IID_IClassFactory, factory.putVoid());
    Ref<IVexilStringUpdateCtrl> c;
    factory->CreateInstance(nullptr, IID_IVexilStringUpdateCtrl, c.putVoid());
    Bstr port(u"COM3"), label(u"A"), text(u"HELLO");
    c->put_SerialComPort(port.get());
    c->put_SignAddress(1);
    c->Initialize();
    for (auto _ : state) {
        if (c->UpdateString(label.get(), text.get(), 2, 0) != S_OK) state.SkipWithError("UpdateString failed");
        drain(pty);
    }
}
BENCHMARK(UpdateStringToPty);

void PlainWriteToPty(benchmark::State& state) {
    vexil::test_support::PtyPair pty;
    const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    for (auto _ : state) {
        if (::write(fd, kPacket, sizeof kPacket - 1) != sizeof kPacket - 1) state.SkipWithError("write failed");
        drain(pty);
    }
    ::close(fd);
}
BENCHMARK(PlainWriteToPty);

Ref<IVexilStringUpdateCtrl> newControl() {
    Ref<IClassFactory> factory;
    DllGetClassObject(CLSID_VexilStringUpdateCtrl, IID_IClassFactory, factory.putVoid());
    Ref<IVexilStringUpdateCtrl> c;
    factory->CreateInstance(nullptr, IID_IVexilStringUpdateCtrl, c.putVoid());
    return c;
}

// The paired figures: 300 rounds of 200 calls each way, in turn.
constexpr int kRounds = 300;
constexpr int kCallsPerRound = 200;

void report(benchmark::State& state, const vexil::bench::PairedRatio& r) {
    state.counters["ratio"] = r.median;
    state.counters["low"] = r.low;
    state.counters["high"] = r.high;
    state.counters["update_us"] = r.subjectSeconds * 1e6 / kCallsPerRound;
    state.counters["plain_us"] = r.referenceSeconds * 1e6 / kCallsPerRound;
}

// One UpdateString to a pty beside a plain write() of the same 17 bytes to
// the same line, timed in turn in one run; the far end is read after each
// round (200 packets fit the line's buffer).
void UpdateStringBesidePlainWrite(benchmark::State& state) {
    vexil::test_support::TempDir runtime("vxb", "/tmp");
    vexil::test_support::ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime.path().string());
    vexil::test_support::DeviceMap devices;
    vexil::test_support::PtyPair pty;
    devices.map("COM3", pty.slavePath());
    Ref<IVexilStringUpdateCtrl> c = newControl();
    Bstr port(u"COM3"), label(u"A"), text(u"HELLO");
    c->put_SerialComPort(port.get());
    c->put_SignAddress(1);
    c->Initialize();
    const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    bool ok = true;
    for (auto _ : state)
        report(state, vexil::bench::pairedRatio(
                          kRounds,
                          [&] {
                              for (int i = 0; i < kCallsPerRound; ++i)
                                  ok = c->UpdateString(label.get(), text.get(), 2, 0) == S_OK && ok;
                              drain(pty);
                          },
                          [&] {
                              for (int i = 0; i < kCallsPerRound; ++i)
                                  ok = ::write(fd, kPacket, sizeof kPacket - 1) == sizeof kPacket - 1 && ok;
                              drain(pty);
                          }));
    ::close(fd);
    if (!ok) state.SkipWithError("a call failed");
}
BENCHMARK(UpdateStringBesidePlainWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same over TCP/IP to a loopback sink beside a plain send() on a
// connection of its own.
void UpdateStringBesidePlainSend(benchmark::State& state) {
    vexil::test_support::TempDir runtime("vxb", "/tmp");
    vexil::test_support::ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime.path().string());
    vexil::bench::DiscardSink sink;
    Ref<IVexilStringUpdateCtrl> c = newControl();
    Bstr address(u"127.0.0.1"), label(u"A"), text(u"HELLO");
    c->put_ConnectMode(1);
    c->put_NetworkAddress(address.get());
    c->put_NetworkPort(static_cast<std::int16_t>(sink.port()));
    c->put_SignAddress(1);
    c->Initialize();
    const int fd = vexil::test_support::connectLoopback(sink.port());
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    bool ok = fd >= 0;
    for (auto _ : state)
        report(state, vexil::bench::pairedRatio(
                          kRounds,
                          [&] {
                              for (int i = 0; i < kCallsPerRound; ++i)
                                  ok = c->UpdateString(label.get(), text.get(), 2, 0) == S_OK && ok;
                          },
                          [&] {
                              for (int i = 0; i < kCallsPerRound; ++i)
                                  ok =
                                      ::send(fd, kPacket, sizeof kPacket - 1, MSG_NOSIGNAL) == sizeof kPacket - 1 && ok;
                          }));
    ::close(fd);
    if (!ok) state.SkipWithError("a call failed");
}
BENCHMARK(UpdateStringBesidePlainSend)->Iterations(1)->Unit(benchmark::kMillisecond);

// SignAddress read and written through IDispatch::Invoke: the member lookup,
// the argument's conversion and the call into the control.
void InvokeGetAndPut(benchmark::State& state) {
    Ref<IVexilStringUpdateCtrl> c = newControl();
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    DISPID putId = DISPID_PROPERTYPUT;
    for (auto _ : state) {
        VARIANT value{};
        if (c->Invoke(11, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr) != S_OK)
            state.SkipWithError("get failed");
        DISPPARAMS put{&value, &putId, 1, 1};
        if (c->Invoke(11, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr) != S_OK)
            state.SkipWithError("put failed");
    }
}
BENCHMARK(InvokeGetAndPut);

void QueryFirstAndLastInterface(benchmark::State& state) {
    Ref<IVexilStringUpdateCtrl> c = newControl();
    for (auto _ : state) {
        void* p = nullptr;
        c->QueryInterface(IID_IVexilStringUpdateCtrl, &p);
        static_cast<IUnknown*>(p)->Release();
        c->QueryInterface(IID_IProvideClassInfo2, &p);
        static_cast<IUnknown*>(p)->Release();
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(QueryFirstAndLastInterface);

}  // namespace

BENCHMARK_MAIN();
