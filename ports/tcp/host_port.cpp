#include "ports/tcp/host_port.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "platform/number_text.h"

namespace vexil::ports {

namespace {

bool isIpv6Address(std::string_view text) {
    // A zone ("%eth0") is the interface's name, not part of the address.
    const std::string address(text.substr(0, text.find('%')));
    in6_addr parsed{};
    return ::inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The request for brackets, with `text` itself put right: an address and
/// a port after its last colon where that reads so ("::1:3001" becomes
/// "[::1]:3001"), else the whole text as the address ("fe80::1" becomes
/// "[fe80::1]:PORT").
std::string bracketExample(std::string_view text, std::size_t lastColon) {
    const std::string_view address = text.substr(0, lastColon);
    const std::string_view port = text.substr(lastColon + 1);
    const std::string example = isIpv6Address(address) && allDigits(port)
                                    ? "[" + std::string(address) + "]:" + std::string(port)
                                    : "[" + std::string(text) + "]:PORT";
    return "an IPv6 address with a port goes in brackets: " + example;
}

}  // namespace

std::optional<HostPort> parseHostPort(std::string_view text, const HostPortForm& form, std::string* bracketRequest) {
    if (bracketRequest) bracketRequest->clear();
    HostPort out;
    std::string_view portText = text;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return std::nullopt;
        out.host = std::string(text.substr(1, close - 1));
        portText = text.substr(close + 2);
        if (out.host.empty()) return std::nullopt;
    } else if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
        if (text.find(':') != colon) {
            if (bracketRequest) *bracketRequest = bracketExample(text, colon);
            return std::nullopt;
        }
        out.host = std::string(text.substr(0, colon));
        portText = text.substr(colon + 1);
        if (out.host.empty()) return std::nullopt;
    } else if (!form.hostOptional) {
        return std::nullopt;
    }
    // Digits only: no sign, no blanks.
    const auto port = parseInteger<std::uint16_t>(portText, form.lowestPort, std::uint16_t{65535});
    if (!port) return std::nullopt;
    out.port = *port;
    return out;
}

std::string hostPortText(std::string_view host, std::uint16_t port) {
    const bool v6 = host.find(':') != std::string_view::npos;
    return (v6 ? "[" + std::string(host) + "]" : std::string(host)) + ":" + std::to_string(port);
}

}  // namespace vexil::ports
