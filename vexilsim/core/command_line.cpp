/*
 * Turns the words of the command line into a map of flags, and that map into the display to start
 * with. parse() fills the map; className() and display() read it through value(), so a missing
 * flag falls back to its default. startupDisplay() then decides whether the flags or a saved
 * display count.
 */
#include "vexilsim/core/command_line.h"

#include <cstdint>

#include "platform/cp1252.h"
#include "platform/number_text.h"
#include "vexilsim/core/resource_ids.h"
#include "vexilsim/model/display_limits.h"

namespace vexil::sim {

namespace {

// A lone "-" or "/" is a value, but "-5" is a flag, so a negative number can never be the value of
// one.
bool isFlag(std::string_view arg) { return arg.size() >= 2 && (arg.front() == '-' || arg.front() == '/'); }

}  // namespace

CommandLine CommandLine::parse(std::span<const std::string_view> args) {
    CommandLine cl;
    std::optional<std::string> pending;
    for (std::string_view arg : args) {
        if (isFlag(arg)) {
            if (pending) cl.flags_[*pending] = "TRUE";
            pending = std::string(arg.substr(1));
            continue;
        }
        if (pending) {
            cl.flags_[*pending] = std::string(arg);
            // Only one value belongs to a flag: in "-x 96 7" the 96 is stored and the 7 ignored.
            pending.reset();
        }
    }
    if (pending) cl.flags_[*pending] = "TRUE";
    return cl;
}

std::optional<std::string> CommandLine::value(std::string_view flag) const {
    const auto it = flags_.find(std::string(flag));
    if (it == flags_.end()) return std::nullopt;
    return it->second;
}

std::string CommandLine::className() const { return value("class").value_or(std::string(kDefaultClassName)); }

DisplayConfig CommandLine::display() const {
    DisplayConfig d = defaultDisplayConfig();
    // An empty title keeps the default name, yet has("title") still holds, so startupDisplay()
    // goes by the command line.
    if (auto title = value("title"); title && !title->empty()) d.name = vexil::cp1252::fromUtf8(*title);
    auto decimal = [this](std::string_view flag, int low, int high, int& field) {
        const auto v = value(flag);
        if (!v) return;
        // As atoi reads it: blanks, a sign, the leading digits.
        const IntegerForm atoi{.leadingBlanks = true, .plusSign = true, .trailingText = true};
        if (const auto n = parseInteger<int>(*v, low, high, atoi)) field = *n;
    };
    auto hex = [this](std::string_view flag, std::uint32_t& field) {
        const auto v = value(flag);
        if (!v) return;
        // As "%X" reads it: blanks, an optional "0x", the leading hex digits.
        const IntegerForm scanHex{.base = 16, .leadingBlanks = true, .hexPrefix = true, .trailingText = true};
        if (const auto n = parseInteger<std::uint32_t>(*v, scanHex)) field = *n;
    };
    decimal("x", 1, kMaxDisplayColumns, d.columns);
    decimal("y", 1, kMaxDisplayRows, d.rows);
    decimal("c", 1, kMaxDisplayColours, d.colours);
    hex("m", d.modeMask);
    hex("o", d.featureMask);
    hex("f", d.fontMask);
    return d;
}

DisplayConfig startupDisplay(const CommandLine& commandLine, std::string_view cmdInfo) {
    if (commandLine.has("title") || cmdInfo.empty()) return commandLine.display();
    const auto saved = parseDisplayConfig(cmdInfo);
    // The saved text counts whole or not at all: no field of it is mixed with the flags.
    if (!saved || displayProblem(*saved)) return commandLine.display();
    return *saved;
}

}  // namespace vexil::sim
