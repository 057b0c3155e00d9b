// Writing a block to a printer port's device file (/dev/lp0, or whatever the
// device map names). Blocking: the write waits for the device, as a
// parallel port does while the printer takes the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ports/printer/printer_status.h"

namespace vexil::ports {

/// Writes all `length` bytes to the existing device file `path` (opened for
/// writing, appending, never created). DeviceMissing when it does not exist,
/// DeviceDenied when it is busy or may not be opened, DeviceWrite when a
/// write fails (also a pipe whose reader has gone: EPIPE, never SIGPIPE).
OutputStatus writeToDevice(const std::string& path, const std::uint8_t* bytes, std::size_t length);

}  // namespace vexil::ports
