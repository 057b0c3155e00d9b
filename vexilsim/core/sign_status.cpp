/*
 * Frames a status byte as a complete reply string in which each control character is one raw byte.
 */
#include "vexilsim/core/sign_status.h"

#include "signproto/control.h"
#include "signproto/packet_writer.h"

namespace vexil::sim {

std::string statusAnswer(std::uint8_t statusByte) {
    std::string command = "E*";
    command += static_cast<char>(statusByte);
    std::string out;
    out += static_cast<char>(signproto::kSoh);
    out += "000";
    out += static_cast<char>(signproto::kStx);
    out += command;
    out += static_cast<char>(signproto::kEtx);
    // Only the three command bytes are summed; the "000" header and the framing stay outside.
    out += signproto::checksumText(signproto::checksum(command));
    out += static_cast<char>(signproto::kEot);
    return out;
}

}  // namespace vexil::sim
