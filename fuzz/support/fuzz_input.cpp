/*
 * Gives the fuzz targets a scratch folder made once per process, whole-file reads and writes that
 * go with it, a check that aborts, and the cutting of raw input into words.
 */
#include "fuzz/support/fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

namespace vexil::fuzz {

namespace {

std::filesystem::path makeScratch() {
    // In memory where there is a tmpfs: the targets write, sync and rename
    // files on every run.
    std::string pattern =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm/vexil-fuzz-XXXXXX" : "/tmp/vexil-fuzz-XXXXXX";
    // mkdtemp fills in the Xs inside this buffer, so dir then reads as the finished name.
    char* dir = pattern.data();
    if (!::mkdtemp(dir)) std::abort();
    static const std::filesystem::path made = dir;
    // A lambda without captures can reach made only because it is static; made is built before
    // this registration, so it is destroyed after the handler has run.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    });
    return made;
}

}  // namespace

void check(bool holds, const char* file, unsigned line) {
    if (holds) return;
    std::fprintf(stderr, "property failed: %s:%u\n", file, line);
    std::abort();
}

const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = makeScratch();
    return folder;
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the test below also catches a late write error.
    out.close();
    if (!out) std::abort();
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> splitWords(std::string_view input, std::size_t limit) {
    std::vector<std::string> words;
    if (input.empty()) return words;
    std::size_t at = 0;
    // One place stays free for the remainder: with limit 2, "a\0b\0c" gives "a" and "b\0c", and
    // "a\0" gives "a" and an empty word.
    while (words.size() + 1 < limit) {
        const std::size_t zero = input.find('\0', at);
        if (zero == std::string_view::npos) break;
        words.emplace_back(input.substr(at, zero - at));
        at = zero + 1;
    }
    words.emplace_back(input.substr(at));
    return words;
}

// The views point into words, which must outlive them unchanged.
std::vector<std::string_view> viewsOf(const std::vector<std::string>& words) { return {words.begin(), words.end()}; }

}  // namespace vexil::fuzz
