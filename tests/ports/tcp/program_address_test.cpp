// Every program option that takes HOST:PORT, run as the real program with
// an IPv6 address written without brackets: each refuses it before it
// connects or listens, and asks for the brackets with the user's own
// address and port.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/scoped_env.h"

namespace vexil::ports {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(ProgramAddresses, AnIPv6AddressWithAPortMustComeInBrackets) {
    test_support::TempDir dir("vexil-program-address");
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    test_support::ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", (dir / "runtime").string());
    env.set("XDG_CONFIG_HOME", (dir / "config").string());
    env.set("HOME", (dir / "home").string());
    env.set("TXHUB_HOME", std::nullopt);
    fs::create_directories(dir / "home");
    struct Case {
        const char* program;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"vexilstr", {"--tcp", "::1:3001", "X"}},
        {"linkprobe", {"--headless", "--tcp", "::1:3001", "--passes", "1"}},
        {"vexilsim", {"--headless", "--listen", "::1:3001"}},
        {"txhub", {"--headless", "--exit-when-idle", "--home", (dir / "home").string(), "--web", "::1:3001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const auto program = test_support::binDir() / c.program;
        if (!fs::exists(program)) {
            ADD_FAILURE() << c.program << " is not built in " << test_support::binDir();
            continue;
        }
        const auto run = test_support::runProgram(program, c.args, dir.path(), 30s);
        EXPECT_NE(run.status, 0) << run.out << run.err;
        // The user's text named (in the program's own quotes), then the request.
        const bool named =
            run.err.find("\"::1:3001\": ") != std::string::npos || run.err.find("'::1:3001': ") != std::string::npos;
        EXPECT_TRUE(named) << run.err;
        EXPECT_NE(run.err.find("an IPv6 address with a port goes in brackets: [::1]:3001\n"), std::string::npos)
            << run.err;
    }
}

}  // namespace
}  // namespace vexil::ports
