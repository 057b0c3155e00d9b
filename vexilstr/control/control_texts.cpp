/*
 * Maps the control's numeric text ids to fixed English strings, through a constant table and one
 * lookup that compares ids one by one, so callers pass ids around and fetch the words only when
 * they need them.
 */
#include "vexilstr/control/control_texts.h"

#include <utility>

namespace vexil::str {

namespace {

// The ids have gaps (100 is followed by 103, 116 by 136), so an id is a key to search for and not
// an index. Several ids share one text, such as 113 and 116, which means a text cannot be turned
// back into its id.
constexpr std::pair<int, std::string_view> kTexts[] = {
    {100, "vexilstr"},
    {103, "Communication "},
    {104, "Help File Name"},
    {105, "Communication "},
    {108, "Vexil String Update Control"},
    {109, "Help File Name"},
    {110, "Vexil String Update Control"},
    {113, "About"},
    {114, "Help File Name"},
    {116, "About"},
    {136, "Error: Unhandled exception caught in get_ConnectMode."},
    {137, "Error: Unhandled exception caught in put_ConnectMode."},
    {138, "Error: ConnectMode must be 0 (Serial) or 1 (TCP/IP)."},
    {139, "Error: Unhandled exception caught in get_NetworkAddress."},
    {140, "Error: Unhandled exception caught in put_NetworkAddress."},
    {141, "Error: Unhandled exception caught in get_NetworkPort."},
    {142, "Error: Unhandled exception caught in put_NetworkPort."},
    {143, "Error: Unhandled exception caught in get_SerialComPort."},
    {144, "Error: Unhandled exception caught in put_SerialComPort."},
    {145, "Error: Unhandled exception caught in get_SerialBaudRate."},
    {146, "Error: Unhandled exception caught in put_SerialBaudRate."},
    {147, "Error: Unhandled exception caught in get_SerialParity."},
    {148, "Error: Unhandled exception caught in put_SerialParity."},
    {149, "Error: Unhandled exception caught in get_SerialDataBits."},
    {150, "Error: Unhandled exception caught in put_SerialDataBits."},
    {151, "Error: Unhandled exception caught in get_SerialStopBits."},
    {152, "Error: Unhandled exception caught in put_SerialStopBits."},
    {153, "Error: Unhandled exception caught in get_SignAddress."},
    {154, "Error: Unhandled exception caught in put_SignAddress."},
    {155, "Error: Unhandled exception caught in Initialize."},
    {156, "Error: Unhandled exception caught in UpdateString."},
    {157, "Error: Invalid argument in method UpdateString."},
    {158, "Error: Could not communicate with sign."},
    {159, "Error: Failed to initialize communication with sign."},
    {160, "Error: Invalid SerialComPort setting."},
    {161, "Error: Invalid SerialBaudRate setting."},
    {162, "Error: Invalid SerialParity setting."},
    {163, "Error: Invalid SerialDataBits setting."},
    {164, "Error: Invalid SerialStopBits setting."},
    {165, "Error: Invalid SignAddress setting."},
};

}  // namespace

// Walks the table from the top and returns the first entry with this id, so a second entry with
// the same id would never be seen. The view points at a string literal, so it stays valid for the
// whole run and the caller frees nothing.
std::string_view controlText(int id) {
    for (const auto& [key, value] : kTexts)
        if (key == id) return value;
    // An unknown id such as 101 ends here with an empty view, not an error.
    return {};
}

}  // namespace vexil::str
