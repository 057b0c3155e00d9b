// The memory configuration special function (E$): the allocation of sign
// memory to files, as a job's "config.tbl" carries it.
//
// Entries of 11 bytes each: label, file type ('A' text file), then for a text
// file five bytes, a two-character start time code and a two-character stop
// time code; for other types nine further bytes. The sequence ends where an
// entry would begin and the byte there is ETX or EOT (in the packet's
// notation), a ']', or the end of the data. Time codes are two upper-case hex
// digits counting ten-minute slots of the day (00-8F).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "signproto/notation.h"

namespace vexil::signproto {

inline constexpr std::size_t kMemoryEntryLength = 11;
inline constexpr char kTextFileType = 'A';

/// Offsets are into the encoded packet given to parseMemoryConfig; lengths are
/// encoded lengths (2 for codes written as plain characters).
struct MemoryEntry {
    char label = 0;
    char type = 0;
    std::string data;        ///< the nine decoded bytes after label and type
    std::size_t offset = 0;  ///< of the label

    bool isText() const { return type == kTextFileType; }
    /// Text entries: the start and stop codes (two decoded characters each).
    std::string_view startCode() const { return std::string_view(data).substr(5, 2); }
    std::string_view stopCode() const { return std::string_view(data).substr(7, 2); }
    std::size_t startOffset = 0, startLength = 0;  ///< encoded, text entries
    std::size_t stopOffset = 0, stopLength = 0;
};

struct MemoryConfig {
    Notation notation = Notation::Raw;
    std::size_t commandOffset = 0;  ///< of the 'E' of "E$" (after its STX)
    std::vector<MemoryEntry> entries;
    /// Offset of the byte that ended the list (ETX, EOT, ']'), or the packet's
    /// length when the data ran out. An entry cut short is not listed and ends
    /// the list there.
    std::size_t endOffset = 0;
    // When the list is closed by ETX: the four checksum digits that follow.
    bool hasChecksum = false;
    std::size_t checksumOffset = 0;  ///< encoded offset of the first digit
    std::size_t checksumLength = 0;  ///< encoded length of the four digits
    std::uint16_t checksum = 0;      ///< their value; meaningful when checksumValid
    bool checksumValid = false;      ///< four hex digits were present
};

/// Finds the first E$ command of `packet` (notation from its first byte) and
/// parses its entries. nullopt when the packet holds no E$ command.
std::optional<MemoryConfig> parseMemoryConfig(std::string_view packet);

/// New time codes for one text entry; an empty code leaves it as it is. Codes
/// are two characters, written as plain characters.
struct TimeCodeChange {
    std::size_t entry = 0;  ///< index into MemoryConfig::entries
    std::string start;
    std::string stop;
};

/// `packet` with the given codes replaced and the checksum after the list
/// corrected by the change in the sum of the command's bytes (modulo 65536).
/// When the checksum field does not hold four hex digits it is recomputed
/// from the command's bytes. Changes for unknown or non-text entries, and
/// codes that are not two characters, are ignored. `config` must come from
/// parseMemoryConfig(packet).
std::string rewriteTimeCodes(std::string_view packet, const MemoryConfig& config,
                             const std::vector<TimeCodeChange>& changes);

}  // namespace vexil::signproto
