#include "vexilsim/core/wire_options.h"

#include <charconv>

namespace vexil::sim {

namespace {

constexpr std::string_view kTakesValue[] = {"listen", "serial", "baud", "pty", "address", "type", "dots", "png"};

bool takesValue(std::string_view name) {
    for (std::string_view n : kTakesValue)
        if (n == name) return true;
    return false;
}

void setOption(WireOptions& o, std::string_view name, std::string_view value) {
    if (name == "listen") {
        std::string error;
        if (auto a = parseListenAddress(value, &error)) o.listen.push_back(*a);
        else o.error = "--listen: " + error;
    } else if (name == "serial") {
        o.serial.emplace_back(value);
    } else if (name == "pty") {
        o.pty.emplace_back(value);
    } else if (name == "baud") {
        std::uint32_t v = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (value.empty() || ec != std::errc() || ptr != value.data() + value.size() || v == 0)
            o.error = "--baud: '" + std::string(value) + "' is not a speed in bits per second";
        else o.baud = v;
    } else if (name == "address") {
        int v = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v, 16);
        if (value.empty() || value.size() > 2 || ec != std::errc() || ptr != value.data() + value.size() || v < 1)
            o.error =
                "--address: '" + std::string(value) + "' is not a sign address 01 to FF (00 is the broadcast address)";
        else o.identity.address = v;
    } else if (name == "type") {
        if (value.size() != 1 || static_cast<unsigned char>(value[0]) < 0x21 ||
            static_cast<unsigned char>(value[0]) > 0x7E)
            o.error = "--type: '" + std::string(value) + "' is not one printable character";
        else o.identity.type = value[0];
    } else if (name == "dots") {
        o.dots = std::string(value);
    } else if (name == "png") {
        o.png = std::string(value);
    }
}

}  // namespace

WireOptions parseWireOptions(std::span<const std::string_view> args) {
    WireOptions o;
    for (std::size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        const std::string_view arg = args[i];
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            o.rest.push_back(arg);
            continue;
        }
        std::string_view name = arg.substr(2);
        std::optional<std::string_view> value;
        if (const auto eq = name.find('='); eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "headless" || name == "help" || name == "version") {
            if (value) {
                o.error = "--" + std::string(name) + " takes no value";
                break;
            }
            (name == "headless" ? o.headless : name == "help" ? o.help : o.version) = true;
            continue;
        }
        if (!takesValue(name)) {
            o.error = "unknown option --" + std::string(name);
            break;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                o.error = "--" + std::string(name) + " needs a value";
                break;
            }
            value = args[++i];
        }
        setOption(o, name, *value);
    }
    if (o.error.empty() && !o.headless && (o.dots || o.png)) o.error = "--dots and --png need --headless";
    return o;
}

std::string wireUsage() {
    return "usage: vexilsim [-class NAME] [-title NAME -x COLUMNS -y ROWS -c COLOURS -m MODES -o FEATURES -f FONTS]\n"
           "                [--listen [HOST:]PORT] [--serial PATH [--baud N]] [--pty LINK]\n"
           "                [--address HH] [--type C] [--headless [--dots FILE] [--png FILE]]\n"
           "       vexilsim --help | --version\n"
           "\n"
           "  --listen [HOST:]PORT  answer as a sign's network adapter on that TCP port\n"
           "                        (host 127.0.0.1 unless given; port 0: the system picks)\n"
           "  --serial PATH         answer as a sign on the serial device PATH (--baud, default 9600)\n"
           "  --pty LINK            make a pseudo-terminal and a link LINK to it, for a device map\n"
           "                        entry such as COM3=LINK\n"
           "  --address HH          the sign's address, 01-FF (default: every address)\n"
           "  --type C              the sign's type code (default: every type)\n"
           "  --headless            no window; with --dots FILE and --png FILE the sign writes what it\n"
           "                        shows on SIGUSR1 and when it ends\n"
           "  --help                this text\n"
           "  --version             the program's name and version\n";
}

}  // namespace vexil::sim
