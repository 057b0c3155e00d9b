/*
 * Checks how the folder functions turn environment variables, the current folder and files on disk
 * into paths. Each test builds its own tree below a TempDir, sets the variables through a
 * ScopedEnv and compares the answer with a path in that tree. Home folders and device names are
 * tried from tables of cases, where nullopt as the expected value means that the call must refuse.
 * Where relative paths matter, a ScopedCwd declared after the TempDir makes the tree the current
 * folder; being destroyed first, it leaves the tree before the TempDir goes.
 */
#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/scoped_env.h"

namespace vexil {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnv;
using test_support::TempDir;
using test_support::writeFile;

// Runs with the current folder set to `dir`, and puts it back.
class ScopedCwd {
public:
    // old_ is read in the initialiser, before the body changes the folder. If the change throws,
    // no destructor runs and the current folder is still the old one.
    explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~ScopedCwd() { fs::current_path(old_); }
    // A copy would go back to the same folder a second time, whenever it happened to be destroyed.
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    fs::path old_;
};

TEST(Folders, HomeFolderPrecedenceAndCreation) {
    TempDir t;
    struct Case {
        const char* name;
        // nullopt stands for a value that is not given, an empty string for one that is given but
        // empty; the fourth case needs the difference.
        std::optional<std::string> option, txhubHome, xdgData, home;
        std::optional<std::string> expected;  ///< below the temporary folder; nullopt: an error
    };
    const std::string T = t.path().string();
    const Case cases[] = {
        {"--home wins", T + "/opt", T + "/env", T + "/data", T + "/h", "opt"},
        {"then TXHUB_HOME, parents made", std::nullopt, T + "/env/deep/er", T + "/data", T + "/h", "env/deep/er"},
        {"then XDG_DATA_HOME", std::nullopt, std::nullopt, T + "/data", T + "/h", "data/txhub"},
        {"empty values count as unset", std::string(), std::string(), T + "/data", T + "/h", "data/txhub"},
        {"then HOME", std::nullopt, std::nullopt, std::nullopt, T + "/h", "h/.local/share/txhub"},
        {"relative XDG_DATA_HOME ignored", std::nullopt, std::nullopt, "data", T + "/h2", "h2/.local/share/txhub"},
        {"relative --home made absolute", "rel/home", std::nullopt, std::nullopt, T + "/h", "rel/home"},
        {"trailing slash", T + "/slash/", std::nullopt, std::nullopt, T + "/h", "slash"},
        {"a file in the way", T + "/plain/sub", std::nullopt, std::nullopt, T + "/h", std::nullopt},
        {"the home is a file", T + "/plain", std::nullopt, std::nullopt, T + "/h", std::nullopt},
    };
    // The last two cases need this file: "plain/sub" cannot be made below it, and "plain" itself
    // exists but is no folder.
    writeFile(t / "plain", "x");
    // The relative case depends on this: "rel/home" must come back as the temporary folder plus
    // "rel/home".
    ScopedCwd cwd(t.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env;
        // All three variables are set for each case, even to nullopt, so neither the caller's
        // environment nor the case before can decide the result.
        env.set("TXHUB_HOME", c.txhubHome);
        env.set("XDG_DATA_HOME", c.xdgData);
        env.set("HOME", c.home);
        std::string error;
        // An empty option string becomes a path that is present but empty, not nullopt, so the
        // function itself has to treat it as unset.
        const auto home = folders::txhubHome(c.option ? std::optional<fs::path>(*c.option) : std::nullopt, &error);
        if (!c.expected) {
            EXPECT_FALSE(home);
            // Both failing cases satisfy this, as "/plain" is also the start of "/plain/sub".
            EXPECT_NE(error.find(T + "/plain"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(home) << error;
        // Paths compare by their parts, so ".../slash/" and ".../slash" differ; the trailing slash
        // must be gone from the result.
        EXPECT_EQ(*home, t.path() / *c.expected);
        // Nothing in this loop makes the folder, so the call must have done it, parents included.
        EXPECT_TRUE(fs::is_directory(*home));
    }
}

TEST(Folders, SettingsFiles) {
    TempDir t;
    ScopedEnv env;
    env.set("HOME", (t / "home").string());
    env.set("XDG_CONFIG_HOME", (t / "cfg").string());
    // Both overrides are cleared first, so that the default places below the configuration folder
    // show.
    env.set("VEXIL_PORTS", std::nullopt);
    env.set("VEXILSIM_INI", std::nullopt);
    const fs::path cfg = t / "cfg";
    EXPECT_EQ(folders::configHome(), cfg);
    EXPECT_EQ(folders::txhubSettingsFile(), cfg / "Brenlow Devices, Inc." / "txhub.ini");
    EXPECT_EQ(folders::vexilsimSettingsFile(), cfg / "vexilsim.ini");
    EXPECT_EQ(folders::dunmorabarSettingsFile(), cfg / "VexilNET2.0.ini");
    EXPECT_EQ(folders::devicePortsFile(), cfg / "vexil" / "ports.ini");
    EXPECT_EQ(folders::netuseFile(), cfg / "vexil" / "netuse.ini");
    EXPECT_EQ(folders::registryFile(), cfg / "vexil" / "registry.ini");

    // Each override names the whole file, not a folder to look in.
    env.set("VEXIL_PORTS", (t / "map.ini").string());
    env.set("VEXILSIM_INI", (t / "sim.ini").string());
    EXPECT_EQ(folders::devicePortsFile(), t / "map.ini");
    EXPECT_EQ(folders::vexilsimSettingsFile(), t / "sim.ini");

    // A relative value counts as unset, so the answer falls back to .config below HOME.
    env.set("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(folders::configHome(), t / "home" / ".config");
    env.set("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(folders::txhubSettingsFile(), t / "home" / ".config" / "Brenlow Devices, Inc." / "txhub.ini");
}

TEST(Folders, ProgramFolderAndSiblingPrograms) {
    // This test program stands in the build's program folder.
    const fs::path self = folders::programFolder();
    EXPECT_TRUE(fs::is_regular_file(self / "platform_tests")) << self;
    if (const char* bin = std::getenv("VEXIL_BIN_DIR")) {
        // Compares the folders themselves rather than their spelling, so a symbolic link on the
        // way does no harm.
        EXPECT_TRUE(fs::equivalent(self, bin));
    }

    TempDir t;
    for (const char* d : {"a", "b", "rel"}) fs::create_directory(t / d);
    writeFile(t / "a" / "tool", "#!/bin/sh\n");
    ::chmod((t / "a" / "tool").c_str(), 0644);  // not executable: passed over
    writeFile(t / "b" / "tool", "#!/bin/sh\n");
    ::chmod((t / "b" / "tool").c_str(), 0755);
    fs::create_directory(t / "b" / "dir");  // a folder is no program
    writeFile(t / "rel" / "local", "#!/bin/sh\n");
    ::chmod((t / "rel" / "local").c_str(), 0755);
    // Both programs named "local" are executable, so only the rule against empty and relative PATH
    // entries keeps them from being found.
    writeFile(t / "local", "#!/bin/sh\n");
    ::chmod((t / "local").c_str(), 0755);

    ScopedCwd cwd(t.path());
    ScopedEnv env;
    // An empty PATH entry conventionally means the current folder. The search for "tool" passes
    // a/tool for its mode, skips the empty entry and "rel", and ends at b/tool.
    env.set("PATH", (t / "a").string() + "::rel:" + (t / "b").string());
    EXPECT_EQ(folders::findProgram("tool"), t / "b" / "tool");
    EXPECT_EQ(folders::findProgram("platform_tests"), self / "platform_tests");  // program folder first
    // "b/tool" exists seen from the current folder and "../b/tool" seen from a, so both must be
    // refused for their slash.
    for (const char* name : {"local", "dir", "none", "", ".", "..", "b/tool", "../b/tool"})
        EXPECT_EQ(folders::findProgram(name), std::nullopt) << name;
    env.set("PATH", std::nullopt);
    EXPECT_EQ(folders::findProgram("sh"), fs::path("/usr/bin/sh"));  // the default search
}

TEST(Folders, DeviceMap) {
    TempDir t;
    ScopedEnv env;
    env.set("VEXIL_PORTS", (t / "ports.ini").string());
    writeFile(t / "ports.ini", "[Ports]\r\n"
                               "COM1=/dev/ttyUSB0\r\n"
                               "com2 = \"/dev/pts/7\"\r\n"
                               "COM4=\r\n"
                               "COM5=cups:Office\r\n"
                               "COM6=ttyUSB1\r\n"
                               "lpt1=cups:Office_Laser-2\r\n"
                               "LPT2=cups:\r\n"
                               "LPT3=cups:bad name\r\n"
                               "COM9=/dev/ttyACM0\r\n"
                               "[Other]\r\n"
                               "COM3=/dev/ttyUSB9\r\n");
    struct Case {
        const char* port;
        std::optional<std::string> device;
    };
    // Without an entry the device number is one less than the port number: COM16 gives ttyS15.
    // COM17 and LPT4 lie beyond the last names, and COM01 is not another spelling of COM1.
    const Case cases[] = {
        {"COM1", "/dev/ttyUSB0"}, {"com1", "/dev/ttyUSB0"},        {"Com2", "/dev/pts/7"},
        {"COM3", "/dev/ttyS2"},  // entry in another section does not count
        {"COM4", "/dev/ttyS3"},  // empty entry: the default
        {"COM16", "/dev/ttyS15"}, {"LPT1", "cups:Office_Laser-2"}, {"COM9", "/dev/ttyACM0"},
        {"COM5", std::nullopt},  // a serial port cannot be a print queue
        {"COM6", std::nullopt},  // relative path
        {"LPT2", std::nullopt},  // queue without a name
        {"LPT3", std::nullopt},  // queue name with a blank
        {"COM17", std::nullopt},  {"COM0", std::nullopt},          {"COM01", std::nullopt},
        {"COM", std::nullopt},    {"COM1 ", std::nullopt},         {"COM-1", std::nullopt},
        {"LPT4", std::nullopt},   {"AUX", std::nullopt},           {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(folders::mapDevice(c.port), c.device) << c.port;

    // The map is read on every call; without one every name has its default.
    std::filesystem::remove(t / "ports.ini");
    EXPECT_EQ(folders::mapDevice("COM1"), "/dev/ttyS0");
    EXPECT_EQ(folders::mapDevice("COM3"), "/dev/ttyS2");
    // LPT2 and LPT3 were refused while the map held bad entries for them; the default applies only
    // now that the entries are gone.
    EXPECT_EQ(folders::mapDevice("lpt2"), "/dev/lp1");
    EXPECT_EQ(folders::mapDevice("LPT3"), "/dev/lp2");
}

}  // namespace
}  // namespace vexil
