#include "vexilsim/charsets/glyph_source.h"

#include <array>
#include <charconv>
#include <optional>

namespace vexil::sim {
namespace {

constexpr std::string_view kBlank = " \t\r";

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kBlank);
    return s.substr(first, last - first + 1);
}

/// Splits off the first blank-separated word of `s`.
std::string_view takeWord(std::string_view& s) {
    s = trim(s);
    const auto end = s.find_first_of(kBlank);
    const std::string_view word = s.substr(0, end);
    s = end == std::string_view::npos ? std::string_view{} : trim(s.substr(end));
    return word;
}

std::optional<int> parseNumber(std::string_view word) {
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (ec != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::string at(int line, std::string_view what) { return "line " + std::to_string(line) + ": " + std::string(what); }

struct HeaderKey {
    std::string_view name;
    int TableSource::*field;
    int min;
    int max;
};

constexpr std::array<HeaderKey, 6> kHeaderKeys{{
    {"table", &TableSource::id, 257, 780},
    {"glyphs", &TableSource::glyphCount, 1, 255},
    {"bytes-per-row", &TableSource::bytesPerRow, 1, 255},
    {"rows", &TableSource::rows, 1, 255},
    {"fixed-width", &TableSource::fixedWidth, 1, 255},
    {"gap", &TableSource::gap, 0, 255},
}};

bool checkGlyph(const TableSource& t, const GlyphSource& g, unsigned expected, std::string& error) {
    if (g.code != expected) {
        char want[8];
        const auto r = std::to_chars(want, want + sizeof want, expected, 16);
        error = at(g.line, "expected the glyph of 0x" + std::string(want, r.ptr));
        return false;
    }
    if (static_cast<int>(g.rows.size()) != t.rows) {
        error = at(g.line, "has " + std::to_string(g.rows.size()) + " rows, the table " + std::to_string(t.rows));
        return false;
    }
    const std::size_t width = g.rows.front().size();
    for (const std::string& row : g.rows) {
        if (row.size() != width) {
            error = at(g.line, "rows of different lengths");
            return false;
        }
    }
    if (width == 0 || static_cast<int>(width) > t.fixedWidth || static_cast<int>(width) > 8 * t.bytesPerRow) {
        error =
            at(g.line, "width " + std::to_string(width) + " does not fit the cell of " + std::to_string(t.fixedWidth) +
                           " columns and " + std::to_string(t.bytesPerRow) + " bytes per row");
        return false;
    }
    return true;
}

}  // namespace

std::vector<unsigned> expectedCodes(int id, int count) {
    std::vector<unsigned> codes;
    const int set = id % 256;
    if (set < 1 || set > 12 || count < 0) return codes;
    switch (id / 256) {
    case 1:
        for (int i = 0; i < count; ++i) codes.push_back(0x20u + static_cast<unsigned>(i));
        break;
    case 2:
        for (const char c : std::string_view("MmWw")) codes.push_back(static_cast<unsigned char>(c));
        break;
    case 3:
        for (const char c : std::string_view("gjpqy,")) codes.push_back(static_cast<unsigned char>(c));
        break;
    default: break;
    }
    return codes;
}

bool parseTableSource(std::string_view text, TableSource& out, std::string& error) {
    out = TableSource{};
    std::array<bool, kHeaderKeys.size()> seen{};
    GlyphSource* current = nullptr;
    int lineNo = 0;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        line = trim(line);
        if (line.empty() || line.front() == ';') continue;

        if (line.front() == '#' || line.front() == '.') {
            if (current == nullptr) {
                error = at(lineNo, "a glyph row before any \"char\" line");
                return false;
            }
            if (line.find_first_not_of("#.") != std::string_view::npos) {
                error = at(lineNo, "a glyph row holds only '#' and '.'");
                return false;
            }
            if (static_cast<int>(current->rows.size()) == out.rows) {
                error = at(lineNo, "more rows than the table's " + std::to_string(out.rows));
                return false;
            }
            current->rows.emplace_back(line);
            continue;
        }

        std::string_view rest = line;
        const std::string_view key = takeWord(rest);
        if (key == "char") {
            for (std::size_t i = 0; i < seen.size(); ++i) {
                if (!seen[i]) {
                    error = at(lineNo, "\"" + std::string(kHeaderKeys[i].name) + "\" must come before the glyphs");
                    return false;
                }
            }
            const auto code = parseNumber(takeWord(rest));
            if (!code || *code < 0 || *code > 0xFF) {
                error = at(lineNo, "a \"char\" line starts with the character's code, 0x00-0xFF");
                return false;
            }
            if (rest.empty()) {
                error = at(lineNo, "a \"char\" line names its character");
                return false;
            }
            out.glyphs.push_back(GlyphSource{static_cast<unsigned>(*code), std::string(rest), {}, lineNo});
            current = &out.glyphs.back();
            continue;
        }
        std::size_t k = 0;
        while (k < kHeaderKeys.size() && kHeaderKeys[k].name != key) ++k;
        if (k == kHeaderKeys.size()) {
            error = at(lineNo, "unknown line \"" + std::string(line) + "\"");
            return false;
        }
        if (current != nullptr || seen[k]) {
            error = at(lineNo, "\"" + std::string(key) + "\" belongs once in the header, before the glyphs");
            return false;
        }
        const auto value = parseNumber(takeWord(rest));
        if (!value || !rest.empty() || *value < kHeaderKeys[k].min || *value > kHeaderKeys[k].max) {
            error = at(lineNo, "\"" + std::string(key) + "\" takes a number from " +
                                   std::to_string(kHeaderKeys[k].min) + " to " + std::to_string(kHeaderKeys[k].max));
            return false;
        }
        out.*(kHeaderKeys[k].field) = *value;
        seen[k] = true;
    }

    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (!seen[i]) {
            error = "the header lacks \"" + std::string(kHeaderKeys[i].name) + "\"";
            return false;
        }
    }
    const std::vector<unsigned> codes = expectedCodes(out.id, out.glyphCount);
    if (codes.empty() || (out.id / 256 != 1 && static_cast<int>(codes.size()) != out.glyphCount)) {
        error = "table " + std::to_string(out.id) + " is no set 1-12 with a table kind 1-3 of that many glyphs";
        return false;
    }
    if (static_cast<int>(out.glyphs.size()) != out.glyphCount) {
        error = "the table declares " + std::to_string(out.glyphCount) + " glyphs and draws " +
                std::to_string(out.glyphs.size());
        return false;
    }
    for (std::size_t i = 0; i < out.glyphs.size(); ++i) {
        if (out.glyphs[i].rows.empty()) {
            error = at(out.glyphs[i].line, "a glyph without rows");
            return false;
        }
        if (!checkGlyph(out, out.glyphs[i], codes[i], error)) return false;
    }
    return true;
}

std::vector<std::uint8_t> encodeTable(const TableSource& table) {
    std::vector<std::uint8_t> bytes;
    const std::size_t bpr = static_cast<std::size_t>(table.bytesPerRow);
    bytes.reserve(5 + table.glyphs.size() * (1 + static_cast<std::size_t>(table.rows) * bpr));
    for (const int v : {table.glyphCount, table.bytesPerRow, table.rows, table.fixedWidth, table.gap})
        bytes.push_back(static_cast<std::uint8_t>(v));
    for (const GlyphSource& g : table.glyphs) {
        bytes.push_back(static_cast<std::uint8_t>(g.rows.empty() ? 0 : g.rows.front().size()));
        for (const std::string& row : g.rows) {
            const std::size_t start = bytes.size();
            bytes.resize(start + bpr, 0);
            for (std::size_t x = 0; x < row.size() && x < 8 * bpr; ++x) {
                if (row[x] == '#') bytes[start + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
            }
        }
    }
    return bytes;
}

}  // namespace vexil::sim
