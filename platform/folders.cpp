#include "platform/folders.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/number_text.h"
#include "platform/profile.h"

namespace vexil::folders {

namespace fs = std::filesystem;

namespace {

// An environment variable that is set and not empty.
std::optional<std::string> envValue(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    return std::string(v);
}

// A base folder of the desktop's convention: only absolute values count.
std::optional<fs::path> envFolder(const char* name) {
    auto v = envValue(name);
    if (!v || (*v)[0] != '/') return std::nullopt;
    return fs::path(*v);
}

// $HOME, else the user's entry in the password database.
std::optional<fs::path> userHome() {
    if (auto home = envFolder("HOME")) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384u);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return fs::path(found->pw_dir);
    return std::nullopt;
}

bool isExecutableFile(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// "COM3" -> {'C', 3}; the number without sign or leading zero, in range.
struct PortName {
    bool printer = false;
    int number = 0;
};

std::optional<PortName> parsePortName(std::string_view name) {
    if (name.size() < 4 || name.size() > 5) return std::nullopt;
    std::string prefix;
    for (char c : name.substr(0, 3)) prefix += static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    PortName port;
    if (prefix == "LPT") port.printer = true;
    else if (prefix != "COM") return std::nullopt;
    const std::string_view digits = name.substr(3);
    if (digits.front() == '0') return std::nullopt;
    const auto number = parseInteger<int>(digits, 1, port.printer ? 3 : 16);
    if (!number) return std::nullopt;
    port.number = *number;
    return port;
}

// A print queue name as the spooler takes it: printable, no blanks, no '/', '\', '#', '?', quotes.
bool validQueueName(std::string_view q) {
    if (q.empty() || q.size() > 127) return false;
    for (char c : q) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || c == '/' || c == '\\' || c == '#' || c == '?' || c == '\'' || c == '"')
            return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> txhubHome(const std::optional<fs::path>& option, std::string* error) {
    fs::path home;
    if (option && !option->empty()) {
        home = *option;
    } else if (auto env = envValue("TXHUB_HOME")) {
        home = *env;
    } else if (auto data = envFolder("XDG_DATA_HOME")) {
        home = *data / "txhub";
    } else if (auto user = userHome()) {
        home = *user / ".local" / "share" / "txhub";
    } else {
        if (error) *error = "no home folder: neither --home, TXHUB_HOME, XDG_DATA_HOME nor HOME is set";
        return std::nullopt;
    }
    // Absolute, so that the program may change its current folder (into a job folder) and keep it.
    std::error_code ec;
    home = fs::absolute(home, ec).lexically_normal();
    if (ec) {
        if (error) *error = "cannot resolve the home folder " + home.string() + ": " + ec.message();
        return std::nullopt;
    }
    if (home.filename().empty()) home = home.parent_path();  // "dir/" -> "dir"
    fs::create_directories(home, ec);
    if (ec || !fs::is_directory(home)) {
        if (error)
            *error = "cannot create the home folder " + home.string() + ": " +
                     (ec ? ec.message() : std::string("not a folder"));
        return std::nullopt;
    }
    return home;
}

fs::path programFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe.parent_path();
    return fs::current_path(ec);
}

std::optional<fs::path> findProgram(std::string_view name) {
    // A bare program name only: a path in it would reach outside both places.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return std::nullopt;
    const fs::path beside = programFolder() / name;
    if (isExecutableFile(beside)) return beside;

    const std::string path = envValue("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t colon = path.find(':', pos);
        if (colon == std::string::npos) colon = path.size();
        const std::string dir = path.substr(pos, colon - pos);
        pos = colon + 1;
        // Empty and relative entries name the current folder, which here is often a job
        // folder of outside data: they are skipped.
        if (dir.empty() || dir[0] != '/') continue;
        const fs::path candidate = fs::path(dir) / name;
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

fs::path configHome() {
    if (auto c = envFolder("XDG_CONFIG_HOME")) return *c;
    if (auto home = userHome()) return *home / ".config";
    // No home at all: the conventional home of the homeless, so reads give
    // their defaults, rather than settings landing in a folder others share.
    return fs::path("/nonexistent") / ".config";
}

fs::path txhubSettingsFile() { return configHome() / "Brenlow Devices, Inc." / "txhub.ini"; }

fs::path vexilsimSettingsFile() {
    if (auto f = envValue("VEXILSIM_INI")) return fs::path(*f);
    return configHome() / "vexilsim.ini";
}

fs::path dunmorabarSettingsFile() { return configHome() / "VexilNET2.0.ini"; }

fs::path devicePortsFile() {
    if (auto f = envValue("VEXIL_PORTS")) return fs::path(*f);
    return configHome() / "vexil" / "ports.ini";
}

fs::path netuseFile() { return configHome() / "vexil" / "netuse.ini"; }

fs::path registryFile() { return configHome() / "vexil" / "registry.ini"; }

std::optional<std::string> mapDevice(std::string_view portName) {
    const auto port = parsePortName(portName);
    if (!port) return std::nullopt;
    const std::string key = (port->printer ? "LPT" : "COM") + std::to_string(port->number);
    const std::string entry = ProfileFile(devicePortsFile()).getString("Ports", key);
    if (entry.empty()) return (port->printer ? "/dev/lp" : "/dev/ttyS") + std::to_string(port->number - 1);

    constexpr std::string_view kCups = "cups:";
    if (entry.compare(0, kCups.size(), kCups) == 0) {
        if (!port->printer || !validQueueName(std::string_view(entry).substr(kCups.size()))) return std::nullopt;
        return entry;
    }
    // A device path must be absolute: the programs change their current folder.
    if (entry[0] != '/') return std::nullopt;
    return entry;
}

}  // namespace vexil::folders
