// The fixture of the serial tests: a private device map, the library's
// settings back at their defaults, and the library waiting on a VirtualLoop.
//
// The VirtualLoop gives real peers a short real grace before it moves
// virtual time on, so bytes that a peer has already written are seen, while
// a time-out of seconds takes no real time. Peers attached to the same loop
// answer inside the library's waits, at exact virtual ticks.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "line_peer.h"
#include "platform/virtual_loop.h"
#include "ports/serial/serial_library.h"
#include "ports/serial/serial_port.h"
#include "tests/support/device_map.h"

namespace serial_test {

using vexil::test_support::DeviceMap;

/// Real milliseconds a wait on a pseudo-terminal may take before virtual
/// time jumps: far above the kernel's delivery time, even on a loaded machine.
inline constexpr int kRealGraceMs = 200;

class SerialTest : public ::testing::Test {
protected:
    void SetUp() override {
        vexil::ports::serial::setBufferSizes(1050, 1050);
        vexil::ports::serial::setModemResponse(0, "OK");
    }

    /// Maps COM<index+1> to the pair and opens it with the given line.
    vexil::ports::serial::SerialPortPtr open(const PtyPair& pty, int index = 0, long baud = 9600, char parity = 'N',
                                             int dataBits = 8, int stopBits = 1) {
        devices.map(index, pty.slavePath());
        return vexil::ports::serial::SerialPortPtr(
            vexil::ports::serial::openPort(index, baud, parity, dataBits, stopBits, waitLoop));
    }

    /// Virtual milliseconds since `start`.
    vexil::TickMs since(vexil::TickMs start) const { return clock.ticks() - start; }

    vexil::VirtualClock clock;
    vexil::VirtualLoop loop{clock, kRealGraceMs};
    /// The loop that ports opened by open() wait on; a test may point it at
    /// a real loop before it opens.
    vexil::EventLoop* waitLoop = &loop;
    DeviceMap devices;
};

}  // namespace serial_test
