// Why the last pass-through to a printer port failed. The dispatcher itself
// answers only 1 or 0; this record keeps the reason for the caller's
// diagnostics.
#pragma once

#include <string>

namespace vexil::ports {

enum class OutputFailure {
    None,            ///< the block went out
    BadPort,         ///< not LPT1-LPT3, or the port maps to nothing usable
    BadRedirection,  ///< netuse.ini holds a remote name that is not \\server\queue
    ServerDown,      ///< the print server could not be reached
    NoSuchQueue,     ///< the server is up but has no such queue
    JobRefused,      ///< the server refused the job or its data
    DeviceMissing,   ///< the port's device file does not exist
    DeviceDenied,    ///< the device is busy or may not be opened
    DeviceWrite,     ///< writing to the device failed
};

struct OutputStatus {
    OutputFailure failure = OutputFailure::None;
    /// The system's own code: errno for devices and connections, the IPP
    /// status for a refusal by the server; 0 when there is none.
    int systemCode = 0;
    /// A line for the operator or a log: what failed, with the system's text.
    std::string detail;
    /// CUPS job id of the last job submitted to a queue, else 0.
    int jobId = 0;

    bool ok() const { return failure == OutputFailure::None; }
};

}  // namespace vexil::ports
