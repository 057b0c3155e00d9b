/*
 * Parses the text source of a glyph table and packs it into resource bytes. TableReader takes the
 * text line by line, and the first word or character of a line decides which method handles it.
 * Header values must be complete before the first glyph, because glyph rows are counted against
 * them. Only when the text is used up are the glyphs checked against the codes from expectedCodes.
 * encodeTable relies on those checks and does not repeat them.
 */
#include "vexilsim/charsets/glyph_source.h"

#include <array>
#include <charconv>
#include <optional>

namespace vexil::sim {
namespace {

// The carriage return counts as blank, so sources with CRLF line ends read the same.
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
    // From "0x41 A LATIN" this returns "0x41" and leaves "A LATIN" in `s`. An empty `s` gives an
    // empty word.
    const auto end = s.find_first_of(kBlank);
    const std::string_view word = s.substr(0, end);
    s = end == std::string_view::npos ? std::string_view{} : trim(s.substr(end));
    return word;
}

// Takes decimal or 0x-prefixed hexadecimal; the prefix is removed because std::from_chars does not
// accept it. A minus sign passes, so callers check the range.
std::optional<int> parseNumber(std::string_view word) {
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // The whole word must be used up: "12a", a bare "0x", an empty word and a number too large for
    // int all give nullopt.
    if (ec != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::string at(int line, std::string_view what) { return "line " + std::to_string(line) + ": " + std::string(what); }

// Ties a header word to the TableSource member it fills and to its allowed range, both ends
// included.
struct HeaderKey {
    std::string_view name;
    int TableSource::*field;
    int min;
    int max;
};

// The limit of 255 lets encodeTable store a value in one byte. The table range runs from 256 + 1
// to 768 + 12 but has gaps: 270 passes here, and checkGlyphs refuses it because 270 % 256 = 14 is
// no set.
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
        // std::to_chars writes no terminating zero, so the string is built up to r.ptr.
        const auto r = std::to_chars(want, want + sizeof want, expected, 16);
        error = at(g.line, "expected the glyph of 0x" + std::string(want, r.ptr));
        return false;
    }
    // Surplus rows were already refused while reading, so for a parsed table this finds missing
    // ones.
    if (static_cast<int>(g.rows.size()) != t.rows) {
        error = at(g.line, "has " + std::to_string(g.rows.size()) + " rows, the table " + std::to_string(t.rows));
        return false;
    }
    // The row count has just been matched with t.rows, which is at least 1, so front() exists.
    const std::size_t width = g.rows.front().size();
    for (const std::string& row : g.rows) {
        if (row.size() != width) {
            error = at(g.line, "rows of different lengths");
            return false;
        }
    }
    // The width must fit both limits: with fixed-width 12 and one byte per row, 9 columns are
    // refused because a row has only 8 bits.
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
    // An id splits into kind and set: 515 = 2 x 256 + 3 is the double-stroke table of set 3.
    const int set = id % 256;
    if (set < 1 || set > 12 || count < 0) return codes;
    switch (id / 256) {
    case 1:
        for (int i = 0; i < count; ++i) codes.push_back(0x20u + static_cast<unsigned>(i));
        break;
    case 2:
        // `count` plays no part for the two substitute kinds; the caller compares the length of
        // the list with its own count.
        for (const char c : std::string_view("MmWw")) codes.push_back(static_cast<unsigned char>(c));
        break;
    case 3:
        for (const char c : std::string_view("gjpqy,")) codes.push_back(static_cast<unsigned char>(c));
        break;
    default: break;
    }
    return codes;
}

namespace {

// Reads a table source line by line: the header values, then the glyphs
// with their rows. Each step returns false with `error` set.
class TableReader {
public:
    TableReader(TableSource& out, std::string& error) : out_(out), error_(error) { out_ = TableSource{}; }

    bool read(std::string_view text) {
        while (!text.empty()) {
            const auto nl = text.find('\n');
            std::string_view line = text.substr(0, nl);
            text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
            // Blank and comment lines are counted too, so that messages give the line number in
            // the source text.
            ++lineNo_;
            line = trim(line);
            if (line.empty() || line.front() == ';') continue;
            if (!readLine(line)) return false;
        }
        // The header check comes first because checkGlyphs works with the id, the glyph count and
        // the row count.
        return checkHeaderComplete() && checkGlyphs();
    }

private:
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    bool readLine(std::string_view line) {
        // The first character alone marks a glyph row, so no header key may start with '#' or '.'.
        if (line.front() == '#' || line.front() == '.') return readGlyphRow(line);
        std::string_view rest = line;
        const std::string_view key = takeWord(rest);
        if (key == "char") return readCharLine(rest);
        return readHeaderLine(line, key, rest);
    }

    bool readGlyphRow(std::string_view line) {
        if (current_ == nullptr) return fail(at(lineNo_, "a glyph row before any \"char\" line"));
        if (line.find_first_not_of("#.") != std::string_view::npos)
            return fail(at(lineNo_, "a glyph row holds only '#' and '.'"));
        // out_.rows is already set here, since a "char" line is refused until the header is
        // complete.
        if (static_cast<int>(current_->rows.size()) == out_.rows)
            return fail(at(lineNo_, "more rows than the table's " + std::to_string(out_.rows)));
        current_->rows.emplace_back(line);
        return true;
    }

    bool readCharLine(std::string_view rest) {
        for (std::size_t i = 0; i < seen_.size(); ++i) {
            if (!seen_[i])
                return fail(at(lineNo_, "\"" + std::string(kHeaderKeys[i].name) + "\" must come before the glyphs"));
        }
        const auto code = parseNumber(takeWord(rest));
        if (!code || *code < 0 || *code > 0xFF)
            return fail(at(lineNo_, "a \"char\" line starts with the character's code, 0x00-0xFF"));
        if (rest.empty()) return fail(at(lineNo_, "a \"char\" line names its character"));
        out_.glyphs.push_back(GlyphSource{static_cast<unsigned>(*code), std::string(rest), {}, lineNo_});
        // push_back may move the glyphs to new storage, so the pointer is taken afresh after each
        // one.
        current_ = &out_.glyphs.back();
        return true;
    }

    bool readHeaderLine(std::string_view line, std::string_view key, std::string_view rest) {
        std::size_t k = 0;
        while (k < kHeaderKeys.size() && kHeaderKeys[k].name != key) ++k;
        if (k == kHeaderKeys.size()) return fail(at(lineNo_, "unknown line \"" + std::string(line) + "\""));
        if (current_ != nullptr || seen_[k])
            return fail(at(lineNo_, "\"" + std::string(key) + "\" belongs once in the header, before the glyphs"));
        const auto value = parseNumber(takeWord(rest));
        // Words after the number are refused as well: "rows 7 7" leaves "7" in `rest`.
        if (!value || !rest.empty() || *value < kHeaderKeys[k].min || *value > kHeaderKeys[k].max) {
            return fail(at(lineNo_, "\"" + std::string(key) + "\" takes a number from " +
                                        std::to_string(kHeaderKeys[k].min) + " to " +
                                        std::to_string(kHeaderKeys[k].max)));
        }
        out_.*(kHeaderKeys[k].field) = *value;
        seen_[k] = true;
        return true;
    }

    bool checkHeaderComplete() {
        // readCharLine makes the same test, but a text without any "char" line never gets there.
        for (std::size_t i = 0; i < seen_.size(); ++i) {
            if (!seen_[i]) return fail("the header lacks \"" + std::string(kHeaderKeys[i].name) + "\"");
        }
        return true;
    }

    bool checkGlyphs() {
        const std::vector<unsigned> codes = expectedCodes(out_.id, out_.glyphCount);
        // A main table's code list always has the declared length, so only the substitute kinds
        // can differ: table 515 with 5 glyphs fails against its 4 codes.
        if (codes.empty() || (out_.id / 256 != 1 && static_cast<int>(codes.size()) != out_.glyphCount))
            return fail("table " + std::to_string(out_.id) +
                        " is no set 1-12 with a table kind 1-3 of that many glyphs");
        if (static_cast<int>(out_.glyphs.size()) != out_.glyphCount) {
            return fail("the table declares " + std::to_string(out_.glyphCount) + " glyphs and draws " +
                        std::to_string(out_.glyphs.size()));
        }
        // `codes` has as many entries as there are glyphs by now, so codes[i] stays in range.
        for (std::size_t i = 0; i < out_.glyphs.size(); ++i) {
            if (out_.glyphs[i].rows.empty()) return fail(at(out_.glyphs[i].line, "a glyph without rows"));
            if (!checkGlyph(out_, out_.glyphs[i], codes[i], error_)) return false;
        }
        return true;
    }

    TableSource& out_;
    std::string& error_;
    // Entry i tells whether kHeaderKeys[i] has been read.
    std::array<bool, kHeaderKeys.size()> seen_{};
    // The glyph that takes the next rows; null until the first "char" line, which also marks the
    // end of the header.
    GlyphSource* current_ = nullptr;
    int lineNo_ = 0;
};

}  // namespace

bool parseTableSource(std::string_view text, TableSource& out, std::string& error) {
    return TableReader(out, error).read(text);
}

// Expects a table that parseTableSource accepted. Rows are written as they are, without filling up
// to table.rows, so a glyph with too few would shift the glyphs after it away from the fixed
// stride.
std::vector<std::uint8_t> encodeTable(const TableSource& table) {
    std::vector<std::uint8_t> bytes;
    const std::size_t bpr = static_cast<std::size_t>(table.bytesPerRow);
    bytes.reserve(5 + table.glyphs.size() * (1 + static_cast<std::size_t>(table.rows) * bpr));
    for (const int v : {table.glyphCount, table.bytesPerRow, table.rows, table.fixedWidth, table.gap})
        bytes.push_back(static_cast<std::uint8_t>(v));
    for (const GlyphSource& g : table.glyphs) {
        bytes.push_back(static_cast<std::uint8_t>(g.rows.empty() ? 0 : g.rows.front().size()));
        for (const std::string& row : g.rows) {
            // An index is kept instead of a pointer because the resize may move the bytes. The
            // added bytes are zero, so only dots need writing.
            const std::size_t start = bytes.size();
            bytes.resize(start + bpr, 0);
            for (std::size_t x = 0; x < row.size() && x < 8 * bpr; ++x) {
                // For "..#.." the dot at x = 2 sets 0x80 >> 2 = 0x20; at x = 9 it would set 0x40
                // in the row's second byte.
                if (row[x] == '#') bytes[start + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
            }
        }
    }
    return bytes;
}

}  // namespace vexil::sim
