// The static fallback port that open hands out when memory runs out. The
// allocation failure is real: this test program replaces the non-throwing
// operator new (which the library allocates its ports with) by one that can
// be told to fail one of its next calls.
#include <atomic>
#include <new>

#include "ports/serial/serial_codes.h"
#include "serial_fixture.h"

namespace {
// 0: allocations succeed; n > 0: the n-th non-throwing allocation from now fails.
std::atomic<int> gFailAt{0};
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (gFailAt > 0 && --gFailAt == 0) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

namespace serial_test {
namespace {

using namespace vexil::ports::serial;

using SerialFallbackTest = SerialTest;

TEST_F(SerialFallbackTest, AllocationFailureGivesTheStaticFallback) {
    PtyPair pty;
    devices.map(0, pty.slavePath());
    // Open allocates the port object first, then its driver state.
    for (int failAt : {1, 2}) {
        SCOPED_TRACE(failAt == 1 ? "port object" : "driver state");
        gFailAt = failAt;
        SerialPort* port = openPort(0, 9600, 'N', 8, 1, &loop);
        gFailAt = 0;
        EXPECT_EQ(port->status(), kOutOfMemory);
        EXPECT_EQ(port->portIndex(), -1);
        EXPECT_EQ(port->driverId(), SerialPort::kDriverNone);
        EXPECT_EQ(&port->ops(), &SerialPortOps::base());
        EXPECT_EQ(port->readChar(), kNotSupported);
        EXPECT_EQ(SerialPort::openCount(), 0u) << "the fallback is never in the list of open ports";
        // Whatever a caller did to it is undone the next time it is handed out.
        port->setDialMode(SerialPort::kDialPulse);
        EXPECT_EQ(port->close(), 0) << "closing the static object frees nothing";
        EXPECT_EQ(SerialPort::fallback(), port);
        EXPECT_EQ(port->status(), kOutOfMemory);
        EXPECT_EQ(port->dialMode(), SerialPort::kDialTone);
    }
    // The device was never taken: it opens now.
    SerialPortPtr port(openPort(0, 9600, 'N', 8, 1, &loop));
    EXPECT_EQ(port->status(), 0);
}

}  // namespace
}  // namespace serial_test
