// The console's door: who is admitted, where it listens, which log names
// pass, and the token's file.
#include "txhub/web/console_access.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/txhub/txhub_fixtures.h"
#include "txhub/web/console_api.h"

namespace vexil::txhub::web {
namespace {

// Tests the console's access rules by direct calls, with no server running: admit() on a table of
// credentials, then the parsing of listen addresses, the check on log names and the token file.
// Only the token test works on the disk, inside temporary directories, and its steps depend on
// their order, since the second load has to find the file the first one made.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

TEST(ConsoleAccess, TheHeaderAdmitsAllTheCookieOnlyReadsAndThePagesCommands) {
    struct Case {
        Credentials c;
        bool command;
        Admission expected;
    };
    const std::string bearer = std::string("Bearer ") + kToken;
    // The two near misses are a token of full length with a wrong last character and a true prefix
    // of the token. A wrong cookie on a command is Unauthorized, so Forbidden is left for a right
    // cookie that comes without the flag.
    const Case cases[] = {
        {{}, false, Admission::Unauthorized},
        {{bearer, "", false}, false, Admission::Admitted},
        {{bearer, "", false}, true, Admission::Admitted},
        {{"Bearer 0123456789abcdef0123456789abcdeX", "", false}, false, Admission::Unauthorized},
        {{"Bearer 0123", "", false}, false, Admission::Unauthorized},
        // A wrong header is not made good by a right cookie.
        {{"Basic xyz", kToken, true}, false, Admission::Unauthorized},
        {{"", kToken, false}, false, Admission::Admitted},
        {{"", kToken, false}, true, Admission::Forbidden},
        {{"", kToken, true}, true, Admission::Admitted},
        {{"", "nope", true}, true, Admission::Unauthorized},
    };
    for (const Case& c : cases)
        EXPECT_EQ(admit(c.c, kToken, c.command), c.expected) << c.c.authorization << "|" << c.c.cookieToken;
}

TEST(ConsoleAccess, ListenAddressesReadAsHostAndPort) {
    std::string error;
    auto a = parseListenAddress("8470", &error);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "127.0.0.1");
    EXPECT_EQ(a->port, 8470);
    EXPECT_TRUE(a->loopback());
    a = parseListenAddress("0.0.0.0:80", &error);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->loopback());
    a = parseListenAddress("[::1]:9000", &error);
    ASSERT_TRUE(a);
    // The brackets are not part of the host; url() puts them back so that the port's colon stays
    // distinct.
    EXPECT_EQ(a->host, "::1");
    EXPECT_TRUE(a->loopback());
    EXPECT_EQ(a->url(true), "https://[::1]:9000/");
    EXPECT_TRUE(parseListenAddress("127.8.9.1:1", &error)->loopback());
    for (const char* wrong : {"", "host:", ":80", "127.0.0.1:65536", "127.0.0.1:-1", "[::1]9000", "abc"})
        EXPECT_FALSE(parseListenAddress(wrong, &error)) << wrong;
}

TEST(ConsoleAccess, OnlyAPlainLogFileNamePasses) {
    EXPECT_TRUE(plainLogName("010503.log"));
    for (const char* wrong :
         {"../010503.log", "/etc/passwd.log", "a/b.log", "..", ".log", "..log", "x.txt", "a\\b.log", "a\nb.log"})
        EXPECT_FALSE(plainLogName(wrong)) << wrong;
}

TEST(ConsoleAccess, TheTokenIsMadeOnceOwnerOnlyAndKept) {
    test::TempDir dir;
    const auto file = dir / "sub" / "token";
    std::string error;
    const auto made = loadOrMakeToken(file, &error);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(made->size(), 64u);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::chmod(file.c_str(), 0644);
    // The load that returns the kept token also narrows the loosened mode back to 0600.
    EXPECT_EQ(loadOrMakeToken(file, &error), made);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    test::TempDir other;
    EXPECT_NE(loadOrMakeToken(other / "token", &error), made);
}

}  // namespace
}  // namespace vexil::txhub::web
