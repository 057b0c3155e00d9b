/*
 * Translates errno values into the serial library's result codes, and those codes into short texts
 * for people. Both are plain switches without state, and their defaults give an answer for any
 * number.
 */
#include "ports/serial/serial_codes.h"

#include <cerrno>
#include <string>

namespace vexil::ports::serial {

int codeFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:
    // ENOTTY belongs here because the file exists but is no terminal, so there is no serial port
    // behind it.
    case ENOTTY: return kNotPresent;
    case EACCES:
    case EPERM:
    case EBUSY:
    // EWOULDBLOCK is what a non-blocking lock request gives while another holder has the lock.
    case EWOULDBLOCK: return kPortInUse;
    case ENOMEM: return kOutOfMemory;
    default: return kGeneralFailure;
    }
}

std::string codeText(int code) {
    switch (code) {
    case kSuccess: return "no error";
    case kGeneralFailure: return "general failure";
    case kInvalidPort: return "no such port";
    case kPortInUse: return "in use by another program or access denied";
    case kOutOfMemory: return "out of memory";
    case kInvalidArgument: return "invalid argument";
    case kNothingReceived: return "nothing received";
    case kTransmitFull: return "transmit queue full";
    case kNotPresent: return "port hardware not present";
    case kModemNoReply: return "no reply from the modem";
    case kNotSupported: return "not supported by this port";
    case kInvalidBaud: return "baud rate not supported";
    case kInvalidParity: return "parity not supported";
    case kInvalidDataBits: return "data bits not supported";
    case kInvalidStopBits: return "stop bits not supported";
    case kStringFull: return "receive buffer full";
    // An unlisted code keeps its number in the text, so 1234 reads "result code 1234".
    default: return "result code " + std::to_string(code);
    }
}

}  // namespace vexil::ports::serial
