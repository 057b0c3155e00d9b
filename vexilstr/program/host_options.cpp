#include "vexilstr/program/host_options.h"

#include <string_view>

#include "platform/command_line.h"
#include "platform/number_text.h"

namespace vexil::str::host {

namespace {

constexpr cli::Option kOptions[] = {
    {"serial", true},  {"baud", true},  {"parity", true}, {"data-bits", true}, {"stop-bits", true}, {"tcp", true},
    {"address", true}, {"label", true}, {"color", true},  {"flash"},           {"load", true},      {"save", true},
};

/// The numbers as strtol reads them, over the whole value: blanks and a sign
/// may stand before the digits, nothing after them.
constexpr IntegerForm kNumber{.leadingBlanks = true, .plusSign = true};

// Sets the option `name` from `v`; false with the reason in `error`.
bool setOption(Options& o, std::string_view name, const std::string& v, std::string& error) {
    const std::string flag = "--" + std::string(name);
    auto number = [&](std::optional<long>& slot) {
        slot = parseInteger<long>(v, kNumber);
        if (!slot) error = flag + ": \"" + v + "\" is not a number";
        return slot.has_value();
    };
    if (name == "serial") o.serial = v;
    else if (name == "parity") o.parity = v;
    else if (name == "label") o.label = v;
    else if (name == "load") o.load = v;
    else if (name == "save") o.save = v;
    else if (name == "baud") return number(o.baud);
    else if (name == "data-bits") return number(o.dataBits);
    else if (name == "address") return number(o.address);
    else if (name == "color") {
        std::optional<long> c;
        if (!number(c)) return false;
        o.colour = *c;
    } else if (name == "stop-bits") {
        if (v == "1") o.stopBits = 1.0f;
        else if (v == "1.5") o.stopBits = 1.5f;
        else if (v == "2") o.stopBits = 2.0f;
        else {
            error = "--stop-bits: \"" + v + "\" is not 1, 1.5 or 2";
            return false;
        }
    } else if (name == "tcp") {
        const auto colon = v.rfind(':');
        const auto port = colon == std::string::npos
                              ? std::nullopt
                              : parseInteger<long>(std::string_view(v).substr(colon + 1), 1, 65535, kNumber);
        if (colon == 0 || !port) {
            error = "--tcp: \"" + v + "\" is not HOST:PORT with a port 1-65535";
            return false;
        }
        o.tcpHost = v.substr(0, colon);
        o.tcpPort = *port;
    }
    return true;
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    const std::vector<std::string_view> words(args.begin(), args.end());
    // A TEXT may begin with '-'; "--name=value" is not a form of this program.
    const std::vector<cli::Item> items =
        cli::read(words, kOptions, {.valueAfterEquals = false, .dashWordsAreOperands = true});
    for (std::size_t i = 0; i < items.size(); ++i) {
        const cli::Item& item = items[i];
        const std::string word(item.word);
        switch (item.kind) {
        case cli::Item::Kind::Option:
            if (item.option->name == "flash") o.flash = true;
            else if (!setOption(o, item.option->name, std::string(*item.value), error)) return std::nullopt;
            break;
        case cli::Item::Kind::Operand:
            if (o.text) {
                error = "more than one TEXT: \"" + word + "\"";
                return std::nullopt;
            }
            o.text = word;
            break;
        case cli::Item::Kind::EndOfOptions:
            if (i + 2 != items.size()) {
                error = "one TEXT is expected after --";
                return std::nullopt;
            }
            o.text = std::string(items[i + 1].word);
            i = items.size();
            break;
        case cli::Item::Kind::MissingValue: error = word + " needs a value"; return std::nullopt;
        case cli::Item::Kind::Unknown:
        case cli::Item::Kind::UnwantedValue: error = "unknown option " + word; return std::nullopt;
        }
    }
    if (o.serial && o.tcpHost) {
        error = "--serial and --tcp exclude each other";
        return std::nullopt;
    }
    if (!o.text && !o.save) {
        error = "no TEXT given";
        return std::nullopt;
    }
    return o;
}

}  // namespace vexil::str::host
