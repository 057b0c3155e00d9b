// The one error record of the sign links (serial line, TCP/IP client, printer
// output): what failed, told apart by kind, with the system's own code kept
// beside the result code that the link's own contract fixes.
//
//   kind       code                              result
//   None       0                                 0
//   System     errno of the failed system call   the library's own code, if any
//                                                (a serial result such as -14)
//   Resolver   the getaddrinfo() code (EAI_*)    0
//   Library    0                                 the library's own code (no
//                                                system call behind it)
//   Service    a peer's own status (an IPP       0
//              status of the print server)
//
// `detail` may carry a line that a library already wrote about the failure
// (the printer output's diagnostics); describe() prefers it.
#pragma once

#include <string>

namespace vexil::ports {

enum class ErrorKind { None, System, Resolver, Library, Service };

struct LinkError {
    ErrorKind kind = ErrorKind::None;
    int code = 0;
    int result = 0;
    std::string detail;

    bool failed() const { return kind != ErrorKind::None; }

    static LinkError system(int err, int resultCode = 0) { return {ErrorKind::System, err, resultCode, {}}; }
    static LinkError resolver(int eai) { return {ErrorKind::Resolver, eai, 0, {}}; }
    static LinkError library(int resultCode) { return {ErrorKind::Library, 0, resultCode, {}}; }

    /// A short cause for the operator: "EIO (Input/output error)", "host
    /// look-up failed: Name or service not known", "result -14", or `detail`.
    /// "" when nothing failed.
    std::string describe() const;
};

/// The symbolic name of an errno value ("EIO", "ECONNRESET"); "errno N" for
/// a value without one.
std::string errnoName(int err);

}  // namespace vexil::ports
