// HOST:PORT as the programs take it on their command lines and in their
// settings: "sign.example:3001", "192.0.2.7:3001", "[::1]:3001", and, where
// the host may be left out, a bare "3001". An IPv6 address goes in brackets:
// "::1:3001" could be the address ::1 with port 3001 or the address
// ::1:3001 alone, so it is refused with a request for the brackets rather
// than guessed at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexil::ports {

struct HostPort {
    std::string host;  ///< without brackets; "" when the text gave only a port
    std::uint16_t port = 0;
};

/// What a program's HOST:PORT takes.
struct HostPortForm {
    bool hostOptional = false;     ///< a bare PORT reads too (host "")
    std::uint16_t lowestPort = 1;  ///< 0 where the system may pick a free port
};

/// Reads `text` as `form` says. nullopt when it does not read; `bracketRequest`
/// (when given) then holds, for an IPv6 address written without brackets,
/// the text that asks for them ("an IPv6 address with a port goes in
/// brackets: [::1]:3001"), and is emptied for any other fault, which each
/// program names in the words of its own option.
std::optional<HostPort> parseHostPort(std::string_view text, const HostPortForm& form,
                                      std::string* bracketRequest = nullptr);

/// `host` and `port` written back as HOST:PORT, an IPv6 host in brackets.
std::string hostPortText(std::string_view host, std::uint16_t port);

}  // namespace vexil::ports
