/*
 * Converts a DisplayConfig to its one-line text form and back, and decides which modes and names
 * it accepts. Writing checks the name first and then appends the six numbers in field order.
 * Reading runs a Scanner over the line through parseFields(), which serves both the full form and
 * the four-field head and gives nothing at the first field that does not read.
 */
#include "vexilsim/model/display_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/number_text.h"
#include "vexilsim/model/operator_texts.h"

namespace vexil::sim {

// Hold is answered before the mask is looked at, so a display with modeMask 0 still shows it.
bool DisplayConfig::supportsMode(int n) const {
    if (n == number(ModeNumber::Hold)) return true;
    const std::uint32_t bit = modeBitFor(n);
    return bit != 0 && (modeMask & bit) != 0;
}

DisplayConfig defaultDisplayConfig() { return DisplayConfig{"Vexil Q410", 120, 24, 3, 0x3FFF, 0x3FF, 0x77}; }

// Gives the first problem only. A name of 159 characters passes and one of 160 is refused.
std::optional<std::string> displayNameProblem(std::string_view name) {
    if (name.empty()) return std::string(kNameMissingMessage);
    if (name.size() > kMaxDisplayNameLength) return nameTooLongMessage(kMaxDisplayNameLength);
    if (name.find(',') != std::string_view::npos) return std::string(kNameWithCommaMessage);
    return std::nullopt;
}

// The default display gives "Vexil Q410,120,24,3,3FFF,3FF,77". `error` is written only on refusal.
std::optional<std::string> formatDisplayConfig(const DisplayConfig& c, std::string* error) {
    if (auto problem = displayNameProblem(c.name)) {
        if (error) *error = *problem;
        return std::nullopt;
    }
    std::string out = c.name;
    auto appendDec = [&out](int v) {
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out += ',';
        out.append(buf, r.ptr);
    };
    auto appendHex = [&out](std::uint32_t v) {
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
        out += ',';
        // to_chars writes lower-case digits, while the text form has upper-case ones: 0x3fff goes
        // out as 3FFF.
        for (char* p = buf; p != r.ptr; ++p) out += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    };
    appendDec(c.columns);
    appendDec(c.rows);
    appendDec(c.colours);
    appendHex(c.modeMask);
    appendHex(c.featureMask);
    appendHex(c.fontMask);
    return out;
}

namespace {

// A cursor over the text form with the conversions of the scanf format.
class Scanner {
public:
    explicit Scanner(std::string_view s) : s_(s) {}

    // %[^,]: one or more characters up to a comma or the end.
    std::optional<std::string_view> name() {
        // Without a comma find() gives npos, so the minimum takes the whole rest as the name and
        // the next comma() fails.
        const std::size_t end = std::min(s_.find(','), s_.size());
        if (end == 0) return std::nullopt;
        std::string_view n = s_.substr(0, end);
        s_.remove_prefix(end);
        return n;
    }

    bool comma() {
        if (s_.empty() || s_.front() != ',') return false;
        s_.remove_prefix(1);
        return true;
    }

    // %d
    std::optional<int> decimal() { return takeInteger<int>(s_, {.leadingBlanks = true, .plusSign = true}); }

    // %X
    std::optional<std::uint32_t> hex() {
        return takeInteger<std::uint32_t>(s_, {.base = 16, .leadingBlanks = true, .hexPrefix = true});
    }

private:
    std::string_view s_;
};

std::optional<DisplayConfig> parseFields(std::string_view text, bool withMasks) {
    Scanner sc(text);
    DisplayConfig c;
    auto name = sc.name();
    if (!name || name->size() > kMaxDisplayNameLength) return std::nullopt;
    c.name = std::string(*name);
    for (int* field : {&c.columns, &c.rows, &c.colours}) {
        if (!sc.comma()) return std::nullopt;
        auto v = sc.decimal();
        if (!v) return std::nullopt;
        *field = *v;
    }
    // A head ends here, so whatever follows the colours, even broken masks, does not matter:
    // "A,120,24,3" reads as a head but not as a full form.
    if (!withMasks) return c;
    for (std::uint32_t* field : {&c.modeMask, &c.featureMask, &c.fontMask}) {
        if (!sc.comma()) return std::nullopt;
        auto v = sc.hex();
        if (!v) return std::nullopt;
        *field = *v;
    }
    return c;
}

}  // namespace

std::optional<DisplayConfig> parseDisplayConfig(std::string_view text) { return parseFields(text, true); }

std::optional<DisplayConfig> parseDisplayConfigHead(std::string_view text) { return parseFields(text, false); }

}  // namespace vexil::sim
