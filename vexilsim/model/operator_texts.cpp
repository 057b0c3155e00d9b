/*
 * Builds the operator messages that carry a run-time value by joining fixed wording and the
 * argument into a new string.
 */
#include "vexilsim/model/operator_texts.h"

namespace vexil::sim {

std::string classNameRefusedText(std::string_view className) {
    return "vexilsim: cannot register the window class '" + std::string(className) +
           "': use letters, digits, '.', '_' and '-' only";
}

std::string classNotRegisteredText(std::string_view className, std::string_view why) {
    return "vexilsim: cannot register the window class '" + std::string(className) + "': " + std::string(why);
}

std::string unusableEntryMessage(std::string_view displayName) {
    return "The display \"" + std::string(displayName) + "\" has no usable size in the settings file.";
}

// The limit that displayNameProblem() passes gives "Display names may be at most 159 characters
// long."
std::string nameTooLongMessage(std::size_t maxLength) {
    return "Display names may be at most " + std::to_string(maxLength) + " characters long.";
}

}  // namespace vexil::sim
