// HOST:PORT as every program reads it, and the request for brackets that an
// IPv6 address with a port gets when it comes without them.
#include "ports/tcp/host_port.h"

#include <gtest/gtest.h>

namespace vexil::ports {
namespace {

// Every row is read with its own form, so the same text can pass under one and be refused under
// the other: "host:0" is refused by default and gives port 0 once lowestPort is 0.
TEST(HostPort, ReadsHostAndPortInEveryForm) {
    struct Case {
        const char* text;
        HostPortForm form;
        const char* host;  ///< nullptr: refused
        std::uint16_t port;
    };
    const HostPortForm needsHost{};
    // Under this form "3001" is a port with an empty host, yet ":3001" stays refused: the host may
    // be left out only together with its colon.
    const HostPortForm anyPort{.hostOptional = true, .lowestPort = 0};
    const Case cases[] = {
        {"sign.example:3001", needsHost, "sign.example", 3001},
        {"192.0.2.7:1", needsHost, "192.0.2.7", 1},
        {"[::1]:3001", needsHost, "::1", 3001},
        {"[fe80::1%eth0]:65535", needsHost, "fe80::1%eth0", 65535},
        {"host:0", needsHost, nullptr, 0},
        {"host:0", anyPort, "host", 0},
        {"3001", needsHost, nullptr, 0},
        {"3001", anyPort, "", 3001},
        {":3001", anyPort, nullptr, 0},
        {"host:", needsHost, nullptr, 0},
        {"host:65536", needsHost, nullptr, 0},
        {"host:+80", needsHost, nullptr, 0},
        {"host:-1", anyPort, nullptr, 0},
        {"host: 80", needsHost, nullptr, 0},
        {"[::1]3001", needsHost, nullptr, 0},
        {"[::1]", needsHost, nullptr, 0},
        {"[]:3001", needsHost, nullptr, 0},
        {"[::1:3001", needsHost, nullptr, 0},
        {"", anyPort, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts non-empty, so the check below shows that parseHostPort clears the string itself,
        // on success and on refusal alike.
        std::string brackets = "left over";
        const auto read = parseHostPort(c.text, c.form, &brackets);
        // Fatal, because a row accepted against a null host would go on to compare a string with a
        // null pointer.
        ASSERT_EQ(read.has_value(), c.host != nullptr);
        EXPECT_EQ(brackets, "") << "only an IPv6 address without brackets asks for them";
        if (!read) continue;
        EXPECT_EQ(read->host, c.host);
        EXPECT_EQ(read->port, c.port);
    }
}

TEST(HostPort, AnIPv6AddressWithoutBracketsIsRefusedWithTheBracketsAsked) {
    struct Case {
        const char* text;
        const char* asked;
    };
    // "::1:3001" is also a valid IPv6 address as a whole, so the text is ambiguous and refused;
    // the request takes the last group as the port.
    const Case cases[] = {
        {"::1:3001", "[::1]:3001"},
        {"2001:db8::7:80", "[2001:db8::7]:80"},
        {"fe80::1%eth0:80", "[fe80::1%eth0]:80"},
        // Not an address and a port after its last colon: the whole is the address.
        {"fe80::1", "[fe80::1]:PORT"},
        {"::1:", "[::1:]:PORT"},
    };
    // Neither an optional host nor a lowest port of 0 may change the refusal or its wording.
    for (const HostPortForm form : {HostPortForm{}, HostPortForm{.hostOptional = true, .lowestPort = 0}})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            std::string brackets;
            EXPECT_FALSE(parseHostPort(c.text, form, &brackets));
            EXPECT_EQ(brackets, std::string("an IPv6 address with a port goes in brackets: ") + c.asked);
        }
}

// Port 0 is written like any other, although the default form would not read it back.
TEST(HostPort, IsWrittenBackWithAnIPv6HostInBrackets) {
    EXPECT_EQ(hostPortText("::1", 3001), "[::1]:3001");
    EXPECT_EQ(hostPortText("127.0.0.1", 80), "127.0.0.1:80");
    EXPECT_EQ(hostPortText("sign.example", 0), "sign.example:0");
}

}  // namespace
}  // namespace vexil::ports
