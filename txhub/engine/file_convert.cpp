#include "txhub/engine/file_convert.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/regular_file.h"
#include "signproto/memory_config.h"
#include "txhub/jobs/job_file.h"
#include "txhub/jobs/job_folder.h"
#include "txhub/jobs/resources.h"

namespace vexil::txhub {

namespace fs = std::filesystem;

namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of a two-character time code; a character that is no hex digit
// counts as 0.
int codeValue(std::string_view code) {
    int v = 0;
    for (char c : code) v = v * 16 + std::max(hexDigit(c), 0);
    return v;
}

enum class Written { Done, NotCreated, Failed };

// Writes `bytes` as the new file `file`. The name must be free: whatever
// stands there (a FIFO, a link, a file put there since the old one was moved
// away) is left as it is, and nothing is opened that could block.
Written writeNewFile(const fs::path& file, const std::string& bytes) {
    int fd;
    do {
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Written::NotCreated;
    const bool written = writeAll(fd, bytes);
    return ::close(fd) == 0 && written ? Written::Done : Written::Failed;
}

// The type of what stands under `file` itself, a link not followed.
fs::file_type ownType(const fs::path& file) {
    std::error_code ec;
    return fs::symlink_status(file, ec).type();
}

}  // namespace

int keepSlot(int n) {
    if (n < 0) return kSlotsPerDay - 1;
    while (n >= kSlotsPerDay) n -= kSlotsPerDay - 1;
    return n;
}

int startSlot(int hour, int minute, int hourOffset) {
    // The rounding step is taken before the slot is kept in range, so that
    // it can never carry the slot past 8F.
    long n = static_cast<long>(hour + hourOffset) * 6 + minute / 10 - 1;
    if (minute % 10 > 5) ++n;
    if (n < 0) return kSlotsPerDay - 1;
    // A huge offset is brought near the range first; the steps of 143 are
    // the same as keepSlot's, only taken at once.
    if (n >= kSlotsPerDay) n = kSlotsPerDay + (n - kSlotsPerDay) % (kSlotsPerDay - 1);
    return keepSlot(static_cast<int>(n));
}

std::string slotCode(int slot) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(slot) & 0xFFu);
    return text;
}

std::string convertConfigPacket(std::string_view packet, const std::tm& local, int hourOffset) {
    const auto config = signproto::parseMemoryConfig(packet);
    if (!config) return std::string(packet);
    const int start = startSlot(local.tm_hour, local.tm_min, hourOffset);
    std::vector<signproto::TimeCodeChange> changes;
    for (std::size_t i = 0; i < config->entries.size(); ++i) {
        const signproto::MemoryEntry& e = config->entries[i];
        if (!e.isText()) continue;
        const std::string_view code = e.startCode();
        if ((code[0] == 'E' || code[0] == 'e') && code[1] == '0') {
            const int stop = keepSlot(start + codeValue(e.stopCode()) + 1);
            changes.push_back({i, slotCode(start), slotCode(stop)});
        } else if (!sameName(code, "FE")) {
            changes.push_back({i, "FF", {}});
        }
    }
    if (changes.empty()) return std::string(packet);
    return signproto::rewriteTimeCodes(packet, *config, changes);
}

ConvertResult convertJobFiles(const fs::path& jobFolder, std::string_view fileToSend, const std::tm& local,
                              int hourOffset, OperatorPrompt& prompt) {
    if (!sameName(fileToSend, kConfigFileName)) return ConvertResult::NoConfig;
    // The sequence is the job's own file, opened as the run opens it to send
    // it: a FIFO or a link under its name is no sequence of the job's.
    if (JobFile sequence; !sequence.open(jobFolder, kRunSequenceName)) return ConvertResult::NoSequence;

    std::error_code ec;
    const fs::path config = jobFolder / kConfigFileName;
    const fs::path old = jobFolder / kConfigOldName;
    switch (ownType(config)) {
    case fs::file_type::regular: fs::remove(old, ec); break;
    case fs::file_type::not_found:
        // A "config.old" without "config.tbl" is what a rewrite that could
        // not write its new file leaves: it is the job's configuration, so
        // it is taken up again rather than deleted.
        if (ownType(old) != fs::file_type::regular) return ConvertResult::NoConfig;
        fs::rename(old, config, ec);
        if (ec) return ConvertResult::NoConfig;
        break;
    default:
        // A FIFO, a link or a folder under the name: left alone, and so is
        // a "config.old" beside it. The run refuses it when it opens it.
        return ConvertResult::NoConfig;
    }

    fs::rename(config, old, ec);
    if (ec) return ConvertResult::ReadFailed;
    const auto bytes = readWholeFile(old);
    if (!bytes) {
        // Put the configuration back where the run will look for it.
        fs::rename(old, config, ec);
        return ConvertResult::ReadFailed;
    }
    const Written written = writeNewFile(config, convertConfigPacket(*bytes, local, hourOffset));
    if (written != Written::Done) {
        // The old file stays as it is: the job's configuration is not lost,
        // and the run finds no "config.tbl" of ours to send for this record.
        if (written == Written::Failed) fs::remove(config, ec);
        prompt.showMessage(kConfigWriteFailed, MessageIcon::Error);
        return ConvertResult::WriteFailed;
    }
    fs::remove(old, ec);
    return ConvertResult::Converted;
}

int hourOffsetOf(std::string_view signTypeCode) {
    std::size_t i = 0;
    while (i < signTypeCode.size() && std::isspace(static_cast<unsigned char>(signTypeCode[i]))) ++i;
    bool negative = false;
    if (i < signTypeCode.size() && (signTypeCode[i] == '+' || signTypeCode[i] == '-')) {
        negative = signTypeCode[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < signTypeCode.size() && std::isdigit(static_cast<unsigned char>(signTypeCode[i])); ++i) {
        value = value * 10 + (signTypeCode[i] - '0');
        if (value > 1'000'000) break;  // far past any sensible offset; keeps the arithmetic in range
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace vexil::txhub
