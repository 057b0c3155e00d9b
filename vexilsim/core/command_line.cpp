#include "vexilsim/core/command_line.h"

#include <cctype>
#include <cstdint>

#include "platform/cp1252.h"
#include "vexilsim/core/resource_ids.h"
#include "vexilsim/model/display_limits.h"

namespace vexil::sim {

namespace {

bool isFlag(std::string_view arg) { return arg.size() >= 2 && (arg.front() == '-' || arg.front() == '/'); }

// As atoi reads it: blanks, a sign, the leading digits; nullopt without digits.
std::optional<long long> leadingDecimal(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
    long long v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > 1'000'000'000LL) return std::nullopt;
    }
    return negative ? -v : v;
}

// As "%X" reads it: blanks, an optional "0x", the leading hex digits, at most
// 32 bits; nullopt without digits or beyond 32 bits.
std::optional<std::uint32_t> leadingHex(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && i + 2 < s.size() &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2])))
        i += 2;
    if (i >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
    std::uint64_t v = 0;
    for (; i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        v = v * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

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
    if (auto title = value("title"); title && !title->empty()) d.name = vexil::cp1252::fromUtf8(*title);
    auto decimal = [this](std::string_view flag, int low, int high, int& field) {
        const auto v = value(flag);
        if (!v) return;
        const auto n = leadingDecimal(*v);
        if (n && *n >= low && *n <= high) field = static_cast<int>(*n);
    };
    auto hex = [this](std::string_view flag, std::uint32_t& field) {
        const auto v = value(flag);
        if (!v) return;
        if (const auto n = leadingHex(*v)) field = *n;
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
    if (!saved || displayProblem(*saved)) return commandLine.display();
    return *saved;
}

}  // namespace vexil::sim
