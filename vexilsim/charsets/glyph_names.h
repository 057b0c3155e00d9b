// The names of the built-in glyphs, as their sources' "char" lines give
// them: the character itself (or "-" for one that is never drawn), then
// its name, e.g. "A LATIN CAPITAL LETTER A". Generated with the tables,
// into a library of its own that only the tools link: the simulator does
// not carry the names.
#pragma once

#include <span>

namespace vexil::sim {

struct GlyphName {
    unsigned code;     ///< the character code the glyph draws
    const char* name;  ///< UTF-8, the rest of the "char" line
};

/// The names of one table's glyphs in table order (see resources.h for the
/// ids), or an empty span for an id that names no built-in table.
std::span<const GlyphName> glyphNames(int id);

}  // namespace vexil::sim
