/*
 * Finds the operator's text for a network error code in a small table and passes it to the
 * caller's message box. An empty text marks an unknown code and keeps the box from being shown.
 */
#include "ports/printer/printer_messages.h"

#include <array>
#include <utility>

namespace vexil::ports {

namespace {

// The operator's texts, exactly as the product shows them (spelling included).
constexpr std::array<std::pair<int, std::string_view>, 7> kMessages{{
    {5, "You Do Not Have Rights To Access This Queue\nPlease See Your Network Administrator"},
    {8, "Not Enough Memory to Complete Operation"},
    {50, "The Version of Windows you are\ndoes not support this feature"},
    {59, "An Error Occured On The Network"},
    {67, "The Network Resource Name Was Invalid"},
    {487, "Bad Network Pointer"},
    {1200, "Printer Port You Selected Does Not Exist\nPlease Edit Your Device"},
}};

}  // namespace

// The returned view points at a string literal, so it stays valid for the life of the program.
std::string_view networkErrorMessage(int code) {
    for (const auto& [c, text] : kMessages)
        if (c == code) return text;
    return {};
}

int showNetworkError(int code, MessageSink& sink) {
    const std::string_view text = networkErrorMessage(code);
    if (text.empty()) return code;
    return sink.showMessage(text);
}

}  // namespace vexil::ports
