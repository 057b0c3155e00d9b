#include "linkprobe/program/command_line.h"

#include <algorithm>
#include <cctype>

#include "linkprobe/core/line_settings.h"
#include "platform/command_line.h"
#include "platform/number_text.h"
#include "ports/tcp/host_port.h"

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

// "COM3" (any case) as its port index 2; COM1 to COM16.
std::optional<int> comIndex(std::string_view name) {
    if (name.size() < 4 || lower(name.substr(0, 3)) != "com") return std::nullopt;
    const auto n = parseInteger<int>(name.substr(3));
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

constexpr cli::Option kOptions[] = {
    {"help", false, 'h'}, {"version"},      {"headless"},        {"broadcast"},       {"serial", true}, {"tcp", true},
    {"baud", true},       {"parity", true}, {"data-bits", true}, {"stop-bits", true}, {"passes", true},
};

/// What the options so far have set.
struct Reading {
    CommandLine c;
    LineSettings line;
    bool headless = false, serial = false, tcp = false, lineGiven = false;
};

// Takes the option `name` with its value `v` (nullopt: the command line
// ended before it); returns the error, or nullopt.
std::optional<std::string> take(Reading& r, std::string_view name, std::optional<std::string_view> v) {
    CommandLine& c = r.c;
    if (name == "headless") {
        r.headless = true;
    } else if (name == "broadcast") {
        c.setup.broadcast = true;
    } else if (name == "serial") {
        if (!v) return "--serial needs a list of ports, such as COM1,COM2";
        r.serial = true;
        c.setup.ports.clear();
        while (true) {
            const std::size_t comma = v->find(',');
            const std::string_view port = v->substr(0, comma);
            const auto index = comIndex(port);
            if (!index) return "not a serial port (COM1 to COM16): \"" + std::string(port) + "\"";
            if (std::find(c.setup.ports.begin(), c.setup.ports.end(), *index) != c.setup.ports.end())
                return "port given twice: " + std::string(port);
            c.setup.ports.push_back(*index);
            if (comma == std::string_view::npos) break;
            v->remove_prefix(comma + 1);
        }
    } else if (name == "tcp") {
        if (!v) return "--tcp needs HOST:PORT";
        r.tcp = true;
        std::string brackets;
        const auto read = ports::parseHostPort(*v, {}, &brackets);
        if (!read && !brackets.empty()) return "--tcp \"" + std::string(*v) + "\": " + brackets;
        if (!read) return "--tcp needs HOST:PORT with a port from 1 to 65535, not \"" + std::string(*v) + "\"";
        c.setup.host = read->host;
        c.setup.portText = std::to_string(read->port);
    } else if (name == "baud") {
        const auto baud = v ? parseInteger<long>(*v) : std::nullopt;
        if (!baud || *baud <= 0) return "--baud needs a speed in bits per second";
        r.line.baud = *baud;
        r.lineGiven = true;
    } else if (name == "parity") {
        const auto parity = v ? parityOption(*v) : std::nullopt;
        if (!parity) return "--parity needs None, Even, Odd, Marked or Space";
        r.line.parity = *parity;
        r.lineGiven = true;
    } else if (name == "data-bits") {
        const auto bits = v ? parseInteger<int>(*v, 4, 8) : std::nullopt;
        if (!bits) return "--data-bits needs a number from 4 to 8";
        r.line.dataBits = *bits;
        r.lineGiven = true;
    } else if (name == "stop-bits") {
        const auto bits = v ? parseInteger<int>(*v) : std::nullopt;
        if (!bits || (*bits != 1 && *bits != 2)) return "--stop-bits needs 1 or 2";
        r.line.stopBits = *bits;
        r.lineGiven = true;
    } else if (name == "passes") {
        const auto n = v ? parseInteger<unsigned>(*v) : std::nullopt;
        if (!n || *n == 0) return "--passes needs a number above 0";
        c.passes = *n;
    }
    return std::nullopt;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& args) {
    Reading r;
    for (const cli::Item& item : cli::read(args, kOptions, {.valueAfterEquals = false})) {
        std::optional<std::string> error;
        switch (item.kind) {
        case cli::Item::Kind::Option:
            if (item.option->name == "help") {
                r.c.run = CommandLine::Run::Help;
                return r.c;
            }
            if (item.option->name == "version") {
                r.c.run = CommandLine::Run::Version;
                return r.c;
            }
            error = take(r, item.option->name, item.value);
            break;
        case cli::Item::Kind::MissingValue: error = take(r, item.option->name, std::nullopt); break;
        default:  // the tester takes no other word
            error = "unknown option \"" + std::string(item.word) + "\"";
            break;
        }
        if (error) return failed(std::move(*error));
    }
    CommandLine& c = r.c;
    if (r.serial && r.tcp) return failed("give --serial or --tcp, not both");
    if (!r.serial && !r.tcp) {
        if (r.headless || c.setup.broadcast || c.passes || r.lineGiven)
            return failed("these options need --serial or --tcp");
        return c;
    }
    if (r.tcp && r.lineGiven) return failed("--baud, --parity, --data-bits and --stop-bits go with --serial");
    c.run = CommandLine::Run::Headless;
    c.setup.mode = r.tcp ? Mode::Tcp : Mode::Serial;
    c.setup.settingsText = settingsText(r.line);
    return c;
}

}  // namespace vexil::probe
