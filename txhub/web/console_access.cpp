/*
 * Reads the console's listen address, keeps its access token in a file, and decides whether a
 * request may pass. loadOrMakeToken() supplies the secret that admit() later compares with what
 * the request carries, through sameSecret(). Failures in the address and token steps come back as
 * an empty optional with a text in `error`, if the caller gave one.
 */
#include "txhub/web/console_access.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folders.h"
#include "ports/tcp/host_port.h"

namespace vexil::txhub::web {

bool ListenAddress::loopback() const {
    if (host == "localhost" || host == "::1") return true;
    in_addr v4{};
    return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

std::string ListenAddress::url(bool tls) const {
    return std::string(tls ? "https://" : "http://") + ports::hostPortText(host, port) + "/";
}

std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string* error) {
    std::string brackets;
    const auto read = ports::parseHostPort(text, {.hostOptional = true, .lowestPort = 0}, &brackets);
    if (!read) {
        if (error)
            *error = !brackets.empty() ? "\"" + std::string(text) + "\": " + brackets
                                       : "\"" + std::string(text) +
                                             "\" is not [HOST:]PORT with a port from 0 (any free one) to 65535";
        return std::nullopt;
    }
    ListenAddress a;
    // A port alone, such as "8470", keeps the default host.
    if (!read->host.empty()) a.host = read->host;
    a.port = read->port;
    return a;
}

std::filesystem::path tokenFile() { return folders::configHome() / "vexil" / "txhub-web-token"; }

std::optional<std::string> loadOrMakeToken(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<std::string> {
        if (error) *error = what + " " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    };
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // With O_NOFOLLOW a symbolic link fails with an error other than ENOENT, so it is reported and
    // no token is made.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        struct stat st {};
        // Any group or other bit triggers the change, and fchmod works on the very file that is
        // read next.
        if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        std::string token(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
        // A shorter token is refused and the file left as it is, not replaced by a new one.
        if (token.size() >= 16) return token;
        // Content that is too short sets no errno, so one is chosen here for fail() to put into
        // words.
        errno = EINVAL;
        return fail("no usable token in");
    }
    if (errno != ENOENT) return fail("cannot read");
    unsigned char random[32];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        return fail("no random bytes for");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : random) {
        // Each byte gives two digits, high half first: 0xA7 becomes "a7", and 32 bytes become 64
        // characters.
        token.push_back(kHex[b >> 4]);
        token.push_back(kHex[b & 15]);
    }
    // O_EXCL makes this fail if another process created the file since the first open, so its
    // token is not overwritten.
    const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) return fail("cannot make");
    const std::string line = token + "\n";
    const bool written = ::write(out, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(out);
    if (!written) return fail("cannot write");
    return token;
}

// An empty `b` matches nothing, so an empty token admits nobody.
bool sameSecret(std::string_view a, std::string_view b) {
    // The token's length is no secret; its bytes are.
    if (a.size() != b.size() || b.empty()) return false;
    unsigned char diff = 0;
    // Differences pile up in `diff` with no early exit; 'a' against 'c' leaves 2, and later equal
    // bytes cannot clear it.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// An Authorization header settles the matter alone: a wrong bearer token, or another scheme such
// as Basic, is refused even beside a good cookie.
Admission admit(const Credentials& c, std::string_view token, bool command) {
    constexpr std::string_view kBearer = "Bearer ";
    if (c.authorization.starts_with(kBearer)) {
        return sameSecret(std::string_view(c.authorization).substr(kBearer.size()), token) ? Admission::Admitted
                                                                                           : Admission::Unauthorized;
    }
    if (!c.authorization.empty() || !sameSecret(c.cookieToken, token)) return Admission::Unauthorized;
    return !command || c.pageHeader ? Admission::Admitted : Admission::Forbidden;
}

}  // namespace vexil::txhub::web
