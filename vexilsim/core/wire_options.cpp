/*
 * Turns the words of the command line into a WireOptions and holds the help text that describes
 * them. parseWireOptions walks the items that cli::read cuts from the arguments, hands each
 * recognised option to setOption, and collects the operands in rest for the simulator's own flags.
 * Errors travel as text in the result's error field, and the first one ends the walk, so a caller
 * has to look at error before it uses the other fields.
 */
#include "vexilsim/core/wire_options.h"

#include "platform/command_line.h"
#include "platform/number_text.h"

namespace vexil::sim {

namespace {

// A true marks an option that takes a value. Each name also needs its branch in setOption: one
// listed only here would be accepted and then silently ignored.
constexpr cli::Option kOptions[] = {
    {"listen", true}, {"serial", true}, {"baud", true}, {"line-rate", true}, {"pty", true}, {"address", true},
    {"type", true},   {"dots", true},   {"png", true},  {"headless"},        {"help"},      {"version"},
};

// Stores one option that the table has already recognised. The list options (listen, serial, pty)
// add an entry at every use, while the others overwrite: after --baud 1200 --baud 4800 the speed
// is 4800. A bad value leaves its field as it was and only fills o.error.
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
        if (const auto v = parseInteger<std::uint32_t>(value); v && *v != 0) o.baud = *v;
        else o.error = "--baud: '" + std::string(value) + "' is not a speed in bits per second";
    } else if (name == "line-rate") {
        // Zero is an error here although lineRate uses 0 inside for no pacing: leaving the option
        // out is the way to get that.
        if (const auto v = parseInteger<std::uint32_t>(value); v && *v != 0) o.lineRate = *v;
        else o.error = "--line-rate: '" + std::string(value) + "' is not a speed in bits per second";
    } else if (name == "address") {
        // Two hex digits at most: "001" is not an address.
        if (const auto v = parseInteger<int>(value, 1, 0xFF, {.base = 16}); v && value.size() <= 2)
            o.identity.address = *v;
        else
            o.error =
                "--address: '" + std::string(value) + "' is not a sign address 01 to FF (00 is the broadcast address)";
    } else if (name == "type") {
        // The length is tested first, so value[0] is read only when there is exactly one
        // character. The range leaves out the space (0x20) and DEL (0x7F).
        if (value.size() != 1 || static_cast<unsigned char>(value[0]) < 0x21 ||
            static_cast<unsigned char>(value[0]) > 0x7E)
            o.error = "--type: '" + std::string(value) + "' is not one printable character";
        else o.identity.type = value[0];
    } else if (name == "dots") {
        o.dots = std::string(value);
    } else if (name == "png") {
        o.png = std::string(value);
    } else if (name == "headless") {
        o.headless = true;
    } else if (name == "help") {
        o.help = true;
    } else if (name == "version") {
        o.version = true;
    }
}

}  // namespace

// rest keeps string views and not copies, so the argument text has to outlive the returned
// options.
WireOptions parseWireOptions(std::span<const std::string_view> args) {
    WireOptions o;
    // The simulator's own flags ("-title", "/x") and their values pass through.
    const cli::Rules rules{.dashWordsAreOperands = true, .doubleDashIsOperand = true};
    for (const cli::Item& item : cli::read(args, kOptions, rules)) {
        if (!o.error.empty()) break;
        const std::string spelled(item.spelled());
        switch (item.kind) {
        case cli::Item::Kind::Option: setOption(o, item.option->name, item.value.value_or("")); break;
        case cli::Item::Kind::Operand:
        case cli::Item::Kind::EndOfOptions: o.rest.push_back(item.word); break;
        case cli::Item::Kind::Unknown: o.error = "unknown option " + spelled; break;
        case cli::Item::Kind::MissingValue: o.error = spelled + " needs a value"; break;
        case cli::Item::Kind::UnwantedValue: o.error = spelled + " takes no value"; break;
        }
    }
    // Checked after the walk because the order of the options is free: --dots out.txt --headless
    // is valid although --headless comes second.
    if (o.error.empty() && !o.headless && (o.dots || o.png)) o.error = "--dots and --png need --headless";
    return o;
}

// The defaults are typed into this text by hand: 9600 repeats the initial value of
// WireOptions::baud and has to change with it.
std::string wireUsage() {
    return "usage: vexilsim [-class NAME] [-title NAME -x COLUMNS -y ROWS -c COLOURS -m MODES -o FEATURES -f FONTS]\n"
           "                [--listen [HOST:]PORT] [--serial PATH [--baud N]] [--pty LINK] [--line-rate BAUD]\n"
           "                [--address HH] [--type C] [--headless [--dots FILE] [--png FILE]]\n"
           "       vexilsim --help | --version\n"
           "\n"
           "  --listen [HOST:]PORT  answer as a sign's network adapter on that TCP port\n"
           "                        (host 127.0.0.1 unless given; port 0: the system picks)\n"
           "  --serial PATH         answer as a sign on the serial device PATH (--baud, default 9600)\n"
           "  --pty LINK            make a pseudo-terminal and a link LINK to it, for a device map\n"
           "                        entry such as COM3=LINK\n"
           "  --line-rate BAUD      as slow as a sign behind a serial line of BAUD bits per second:\n"
           "                        every line takes and answers at most BAUD/10 bytes a second\n"
           "                        (default: as fast as the socket or terminal goes)\n"
           "  --address HH          the sign's address, 01-FF (default: every address)\n"
           "  --type C              the sign's type code (default: every type)\n"
           "  --headless            no window; with --dots FILE and --png FILE the sign writes what it\n"
           "                        shows on SIGUSR1 and when it ends\n"
           "  --help                this text\n"
           "  --version             the program's name and version\n";
}

}  // namespace vexil::sim
