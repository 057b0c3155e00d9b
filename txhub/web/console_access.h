/// The browser console's door: where it listens, its access token, and who
/// may do what with a request.
//
// The token is made once (32 random bytes as hex) and kept in a file that
// only its owner may read. A request proves it either with the header
// "Authorization: Bearer TOKEN" or with the cookie that the page sets; a
// command (anything but GET) also needs the header, or the page's own
// request header, which another site's page cannot set without a preflight
// the console never grants.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexil::txhub::web {

/// Where the console listens: "[HOST:]PORT" (host 127.0.0.1 unless given,
/// port 0 for any free one;
/// an IPv6 host in brackets, "[::1]:8470").
struct ListenAddress {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    /// The host is a loopback address (127.0.0.0/8, ::1, "localhost").
    bool loopback() const;
    /// "http://host:port/" or "https://..." as a browser is given it.
    std::string url(bool tls) const;
};

/// Reads "[HOST:]PORT"; nullopt with the reason in `error` otherwise.
std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string* error);

/// The token's file: <config>/vexil/txhub-web-token.
std::filesystem::path tokenFile();

/// The token kept in `file`, made (owner-only, 0600) when the file does not
/// exist yet. A file that others may read is made owner-only again. nullopt
/// with the reason in `error` when it cannot be read or made.
std::optional<std::string> loadOrMakeToken(const std::filesystem::path& file, std::string* error);

/// The name of the cookie that carries the token, and the page's request
/// header that marks a command as the page's own.
inline constexpr const char* kTokenCookie = "txhub_token";
inline constexpr const char* kPageHeader = "X-Txhub-Console";

/// What a request carries that the door looks at.
struct Credentials {
    std::string authorization;  ///< the Authorization header, "" when absent
    std::string cookieToken;    ///< the token cookie's value, "" when absent
    bool pageHeader = false;    ///< the page's own request header is present
};

enum class Admission {
    Admitted,
    Unauthorized,  ///< 401: no token, or a wrong one
    Forbidden,     ///< 403: a command proven by the cookie alone
};

/// The rule: the token by the header admits everything; by the cookie, reads
/// only, and commands with the page's header.
Admission admit(const Credentials& c, std::string_view token, bool command);

/// Compares two texts in time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace vexil::txhub::web
