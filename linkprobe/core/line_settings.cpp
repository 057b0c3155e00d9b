/*
 * Writes line settings as text such as "9600,N,8,1" and reads that text back. Reading checks the
 * form and the parity letter; it does not compare the numbers with the header's lists.
 */
#include "linkprobe/core/line_settings.h"

#include <cctype>
#include <vector>

#include "platform/number_text.h"

namespace vexil::probe {

char parityLetter(std::string_view entry) {
    return entry.empty() ? 'N' : static_cast<char>(std::toupper(static_cast<unsigned char>(entry.front())));
}

std::string settingsText(const LineSettings& line) {
    return std::to_string(line.baud) + "," + line.parity + "," + std::to_string(line.dataBits) + "," +
           std::to_string(line.stopBits);
}

std::optional<LineSettings> parseSettingsText(std::string_view text) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t comma = text.find(',');
        // On the last field comma is npos and substr() takes the rest, so "9600,N,8,1" gives four
        // fields and a trailing comma gives a fifth, empty one, which is refused.
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Keeps out a word such as "None", which parityLetter() would cut down to a valid N.
    if (fields.size() != 4 || fields[1].size() != 1) return std::nullopt;
    const auto baud = parseInteger<long>(fields[0]);
    const auto dataBits = parseInteger<int>(fields[2]);
    const auto stopBits = parseInteger<int>(fields[3]);
    const char parity = parityLetter(fields[1]);
    if (!baud || !dataBits || !stopBits || std::string_view("NEOMS").find(parity) == std::string_view::npos)
        return std::nullopt;
    return LineSettings{*baud, parity, *dataBits, *stopBits};
}

}  // namespace vexil::probe
