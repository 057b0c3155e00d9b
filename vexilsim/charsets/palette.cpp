/*
 * Decodes a logical palette from resource bytes, giving either the complete palette or none at
 * all.
 */
#include "vexilsim/charsets/palette.h"

#include "vexilsim/charsets/resources.h"

namespace vexil::sim {
namespace {

constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 4;
constexpr std::size_t kMaxEntries = 256;

// The caller makes sure that at + 1 is inside the span. The bytes 00 03 give 0x0300.
std::uint16_t readLe16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

std::optional<LogicalPalette> parsePalette(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) return std::nullopt;
    LogicalPalette palette;
    palette.version = readLe16(bytes, 0);
    const std::size_t count = readLe16(bytes, 2);
    // 256 entries need 4 + 256 x 4 = 1028 bytes; longer input passes and its tail is ignored. This
    // check keeps the reads in the loop below in range.
    if (palette.version != kLogicalPaletteVersion || count == 0 || count > kMaxEntries ||
        bytes.size() < kHeaderSize + count * kEntrySize)
        return std::nullopt;
    palette.entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeaderSize + i * kEntrySize;
        palette.entries.push_back(PaletteEntry{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]});
    }
    return palette;
}

std::optional<LogicalPalette> createPalette() {
    return parsePalette(findResource(kPaletteResourceType, kPaletteResourceId));
}

}  // namespace vexil::sim
