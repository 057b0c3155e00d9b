/*
 * Looks up the engine's own texts by id, passing ids it does not hold on to the program's string
 * table, and fills in the socket error text.
 */
#include "txhub/engine/strings.h"

#include <array>
#include <utility>

namespace vexil::txhub {

namespace {

// The size must match the number of rows: a surplus row does not compile, and a missing one leaves
// an entry with id 0 and an empty text, which would hide id 0 of the program's table.
constexpr std::array<std::pair<int, std::string_view>, 15> kEngineStrings{{
    {kStrIllegalCommand, "Illegal command code, file label or illegal read or write SPECIAL FUNCTION.  "},
    {kStrChecksumError, "Serial checksum error.  "},
    {kStrBufferOverflow, "Insufficient buffer space (overflow).  "},
    {kStrSerialTimeout, "Serial time-out (time-out period exceeded).  "},
    {kStrFramingError, "Bit framing error (incorrect baud rate).  "},
    {kStrParityError, "Parity error.  "},
    {kStrStatusOk, "OK"},
    {kStrNoAnswer, "No answer\r\n"},
    {kStrBusy, "Busy\r\n"},
    {kStrNoDialtone, "No dialtone\r\n"},
    {kStrNoCarrier, "No carrier\r\n"},
    {kStrConnected, "Connected\r\n"},
    {kStrUnknownError, "Unknown error\r\n"},
    {kStrNoResponse, "No response from sign.  "},
    {kStrSocketError, "Socket Error: %d"},
}};

}  // namespace

std::string_view engineString(int id) {
    for (const auto& [n, text] : kEngineStrings)
        if (n == id) return text;
    return resourceString(id);
}

// Replaces the "%d" by hand, so the stored text never serves as a format string; error 111 gives
// "Socket Error: 111".
std::string socketErrorText(int error) {
    std::string text(engineString(kStrSocketError));
    if (auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(error));
    return text;
}

}  // namespace vexil::txhub
