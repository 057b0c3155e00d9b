#include "ports/serial/serial_codes.h"

#include <cerrno>

namespace vexil::ports::serial {

int codeFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:
    case ENOTTY: return kNotPresent;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EWOULDBLOCK: return kPortInUse;
    case ENOMEM: return kOutOfMemory;
    default: return kGeneralFailure;
    }
}

}  // namespace vexil::ports::serial
