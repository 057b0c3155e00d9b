/// What the fuzz targets share: a private folder for the files a target
/// writes, a whole-file write, and the split of an input into the words of a
/// command line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::fuzz {

/// Stops the run (a crash for libFuzzer) with the line of the property that
/// failed on standard error.
void check(bool holds, const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());

/// A folder of this process in /dev/shm (else /tmp), made on the first call and removed
/// at exit.
const std::filesystem::path& scratchFolder();

/// Replaces `file` with `bytes`; aborts when it cannot.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

/// The whole file, or "" when it cannot be read.
std::string readFile(const std::filesystem::path& file);

/// The input as command-line words: split at every zero byte, at most
/// `limit` words (the rest goes into the last one).
std::vector<std::string> splitWords(std::string_view input, std::size_t limit = 24);

/// Views of `words`, as the programs' parse functions take them.
std::vector<std::string_view> viewsOf(const std::vector<std::string>& words);

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vexil::fuzz
