// The serial library's port behind the dispatcher's SerialOutput. Header
// only, so vexil_printer does not depend on vexil_serial; a caller that uses
// it links both.
//
//   vexil::ports::serial::SerialPortPtr port(vexil::ports::serial::openPort(1, 9600, 'N', 8, 2));
//   vexil::ports::SerialPortOutput serial(*port);
//   output.sendBlock(0, &serial, bytes, n);
#pragma once

#include <string_view>

#include "ports/printer/printer_output.h"
#include "ports/serial/serial_io.h"
#include "ports/serial/serial_port.h"

namespace vexil::ports {

class SerialPortOutput final : public SerialOutput {
public:
    /// `port` stays the caller's and must outlive this object.
    explicit SerialPortOutput(::vexil::ports::serial::SerialPort& port) : port_(port) {}

    int writeString(const char* text) override {
        return ::vexil::ports::serial::writeString(port_, text != nullptr ? std::string_view(text) : std::string_view(),
                                                   ::vexil::ports::serial::kTermNone);
    }
    int write(const std::uint8_t* bytes, std::size_t length) override { return port_.write(bytes, length); }

private:
    ::vexil::ports::serial::SerialPort& port_;
};

}  // namespace vexil::ports
