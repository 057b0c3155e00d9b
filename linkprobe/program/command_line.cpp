#include "linkprobe/program/command_line.h"

#include "linkprobe/core/line_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vexil::probe {

const char kUsage[] =
    "usage: linkprobe                  (the window)\n"
    "       linkprobe [--headless] --serial COM1[,COM2...] [--baud N] [--parity None|Even|Odd|Marked|Space]\n"
    "                 [--data-bits 4-8] [--stop-bits 1|2] [--broadcast] [--passes N]\n"
    "       linkprobe [--headless] --tcp HOST:PORT [--broadcast] [--passes N]\n"
    "       linkprobe --help | --version\n";

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

template <typename T>
std::optional<T> number(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// "COM3" (any case) as its port index 2; COM1 to COM16.
std::optional<int> comIndex(std::string_view name) {
    if (name.size() < 4 || lower(name.substr(0, 3)) != "com") return std::nullopt;
    const auto n = number<int>(name.substr(3));
    if (!n || *n < 1 || *n > 16 || name[3] == '0') return std::nullopt;
    return *n - 1;
}

std::optional<char> parityOption(std::string_view text) {
    const std::string p = lower(text);
    for (std::string_view entry : kParityEntries) {
        if (p == lower(entry) || p == lower(entry.substr(0, 1))) return parityLetter(entry);
    }
    if (p == "mark") return 'M';
    return std::nullopt;
}

CommandLine failed(std::string why) {
    CommandLine c;
    c.run = CommandLine::Run::Error;
    c.error = std::move(why);
    return c;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& args) {
    CommandLine c;
    LineSettings line;
    bool headless = false, serial = false, tcp = false, lineGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const auto value = [&](std::string_view& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string_view v;
        if (a == "--help" || a == "-h") {
            c.run = CommandLine::Run::Help;
            return c;
        } else if (a == "--version") {
            c.run = CommandLine::Run::Version;
            return c;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--broadcast") {
            c.setup.broadcast = true;
        } else if (a == "--serial") {
            if (!value(v)) return failed("--serial needs a list of ports, such as COM1,COM2");
            serial = true;
            c.setup.ports.clear();
            while (true) {
                const std::size_t comma = v.find(',');
                const std::string_view name = v.substr(0, comma);
                const auto index = comIndex(name);
                if (!index) return failed("not a serial port (COM1 to COM16): \"" + std::string(name) + "\"");
                if (std::find(c.setup.ports.begin(), c.setup.ports.end(), *index) != c.setup.ports.end())
                    return failed("port given twice: " + std::string(name));
                c.setup.ports.push_back(*index);
                if (comma == std::string_view::npos) break;
                v.remove_prefix(comma + 1);
            }
        } else if (a == "--tcp") {
            if (!value(v)) return failed("--tcp needs HOST:PORT");
            tcp = true;
            const std::size_t colon = v.rfind(':');
            const auto port = colon == std::string_view::npos ? std::nullopt : number<unsigned>(v.substr(colon + 1));
            if (colon == 0 || !port || *port < 1 || *port > 65535)
                return failed("--tcp needs HOST:PORT with a port from 1 to 65535, not \"" + std::string(v) + "\"");
            c.setup.host = std::string(v.substr(0, colon));
            c.setup.portText = std::to_string(*port);
        } else if (a == "--baud") {
            const auto baud = value(v) ? number<long>(v) : std::nullopt;
            if (!baud || *baud <= 0) return failed("--baud needs a speed in bits per second");
            line.baud = *baud;
            lineGiven = true;
        } else if (a == "--parity") {
            const auto parity = value(v) ? parityOption(v) : std::nullopt;
            if (!parity) return failed("--parity needs None, Even, Odd, Marked or Space");
            line.parity = *parity;
            lineGiven = true;
        } else if (a == "--data-bits") {
            const auto bits = value(v) ? number<int>(v) : std::nullopt;
            if (!bits || *bits < 4 || *bits > 8) return failed("--data-bits needs a number from 4 to 8");
            line.dataBits = *bits;
            lineGiven = true;
        } else if (a == "--stop-bits") {
            const auto bits = value(v) ? number<int>(v) : std::nullopt;
            if (!bits || (*bits != 1 && *bits != 2)) return failed("--stop-bits needs 1 or 2");
            line.stopBits = *bits;
            lineGiven = true;
        } else if (a == "--passes") {
            const auto n = value(v) ? number<unsigned>(v) : std::nullopt;
            if (!n || *n == 0) return failed("--passes needs a number above 0");
            c.passes = *n;
        } else {
            return failed("unknown option \"" + std::string(a) + "\"");
        }
    }
    if (serial && tcp) return failed("give --serial or --tcp, not both");
    if (!serial && !tcp) {
        if (headless || c.setup.broadcast || c.passes || lineGiven)
            return failed("these options need --serial or --tcp");
        return c;
    }
    if (tcp && lineGiven) return failed("--baud, --parity, --data-bits and --stop-bits go with --serial");
    c.run = CommandLine::Run::Headless;
    c.setup.mode = tcp ? Mode::Tcp : Mode::Serial;
    c.setup.settingsText = settingsText(line);
    return c;
}

}  // namespace vexil::probe
