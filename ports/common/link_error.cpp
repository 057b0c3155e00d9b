/*
 * Turns a failure into one short line for the operator, with the kind deciding whether the number
 * is worded as an errno, a resolver code or a bare figure.
 */
#include "ports/common/link_error.h"

#include <cerrno>
#include <cstring>

#include <netdb.h>

namespace vexil::ports {

std::string errnoName(int err) {
    // strerrorname_np needs glibc 2.32; Debian 12 has 2.36.
    if (const char* name = ::strerrorname_np(err)) return name;
    return "errno " + std::to_string(err);
}

std::string LinkError::describe() const {
    if (!detail.empty()) return detail;
    switch (kind) {
    case ErrorKind::None: return {};
    case ErrorKind::System: return errnoName(code) + " (" + std::strerror(code) + ")";
    case ErrorKind::Resolver: return std::string("host look-up failed: ") + ::gai_strerror(code);
    // library() leaves `code` at 0; the number is in `result`.
    case ErrorKind::Library: return "result " + std::to_string(result);
    case ErrorKind::Service: return "status " + std::to_string(code);
    }
    return {};
}

}  // namespace vexil::ports
