#include "txhub/jobs/resources.h"

#include <array>
#include <utility>

namespace vexil::txhub {

namespace {

constexpr std::array<std::pair<int, std::string_view>, 39> kStrings{{
    {kStrNoJobToView, "No job selected for viewing."},
    {kStrOneJobToView, "Only one job can be selected for viewing."},
    {kStrUnableToOpenPort, "Unable to open port %1."},
    {kStrCom1, "COM1"},
    {kStrCom2, "COM2"},
    {kStrCom3, "COM3"},
    {kStrCom4, "COM4"},
    {kStrUnableToOpenFile, "Unable to open %1."},
    {kStrNoJobToRemove, "No job selected for removal."},
    {kStrRemoveWithActive,
     "Are you sure you want to remove the selected jobs from the job list, including the current Active Job?"},
    {kStrRemoveSelected, "Are you sure you want to remove the selected jobs from the job list?"},
    {kStrLogColumns, "\r\nFILE\tSIZE\tSTATUS\r\n"},
    {kStrLogUnderline, "----\t----\t------\r\n"},
    {kStrNoErrorToRemove, "No error selected for removal"},
    {kStrRemoveErrors, "Are you sure you want to remove the selected errors?"},
    {kStrCredits, "VexilNET Communications Manager: written by the VexilNET team at Brenlow Devices, Inc."},
    {kStrSending, "Sending . . ."},
    {kStrIdle, "Idle"},
    {kStrTerminating, "Terminating . . ."},
    {kStrDialing, "Dialing %1 . . ."},
    {kStrDisconnecting, "Disconnecting Modem . . ."},
    {kStrClearingErrors, "Clearing Errors . . ."},
    {kStrCheckingErrors, "Checking for Errors . . ."},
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
    {0, ""},
}};

}  // namespace

std::string_view resourceString(int id) {
    for (const auto& [n, text] : kStrings)
        if (n == id && id != 0) return text;
    return {};
}

std::string socketErrorText(int error) {
    std::string text(resourceString(kStrSocketError));
    if (auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(error));
    return text;
}

std::string formatResource(std::string_view text, std::string_view arg) {
    std::string out(text);
    if (auto at = out.find("%1"); at != std::string::npos) out.replace(at, 2, arg);
    return out;
}

std::string formatResource(std::string_view text, std::string_view first, std::string_view second) {
    // "%2" is looked for in the text only, never in what replaced "%1".
    std::string out(text);
    const auto at1 = out.find("%1");
    const auto at2 = out.find("%2");
    // The later place first, so that the earlier one keeps its offset.
    auto put = [&out](std::size_t at, std::string_view arg) {
        if (at != std::string::npos) out.replace(at, 2, arg);
    };
    if (at1 != std::string::npos && at2 != std::string::npos && at1 > at2) {
        put(at1, first);
        put(at2, second);
    } else {
        put(at2, second);
        put(at1, first);
    }
    return out;
}

}  // namespace vexil::txhub
