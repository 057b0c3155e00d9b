/*
 * Turns the command-line words into an Options value, or into one message that says why they were
 * refused. parseOptions lets cli::read sort the words, setOption converts each option's value as
 * it comes, and check then tests the final values against the control's tables. Syntax errors
 * therefore come up before range errors, and the first error found ends the work. fromLocale
 * serves both as the test for readable text here and as the conversion the host uses later to
 * build its strings.
 */
#include "vexilstr/program/host_options.h"

#include <algorithm>
#include <cwchar>
#include <string_view>

#include <langinfo.h>

#include "platform/command_line.h"
#include "platform/number_text.h"
#include "ports/tcp/host_port.h"
#include "vexilstr/control/settings.h"

namespace vexil::str::host {

namespace {

// True marks an option that takes a value. setOption gets the value of every option but "flash",
// which parseOptions handles itself.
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
    // Reads the whole value into `slot`, which is left empty on failure. Being a number is all
    // that is tested here; ranges wait for check.
    auto number = [&](std::optional<long>& slot) {
        slot = parseInteger<long>(v, kNumber);
        if (!slot) error = flag + ": \"" + v + "\" is not a number";
        return slot.has_value();
    };
    // A repeated option simply overwrites the earlier value, so the last one counts.
    if (name == "serial") o.serial = v;
    else if (name == "parity") o.parity = v;
    else if (name == "label") o.label = v;
    else if (name == "load") o.load = v;
    else if (name == "save") o.save = v;
    else if (name == "baud") return number(o.baud);
    else if (name == "data-bits") return number(o.dataBits);
    else if (name == "address") return number(o.address);
    else if (name == "color") {
        // The colour has a default and is no optional, so it is read into a temporary and copied
        // only when it is a number.
        std::optional<long> c;
        if (!number(c)) return false;
        o.colour = *c;
    } else if (name == "stop-bits") {
        // Compared as text, so "1.0" or "2.0" is refused. Since only these three values get
        // through, check does not look at the stop bits again.
        if (v == "1") o.stopBits = 1.0f;
        else if (v == "1.5") o.stopBits = 1.5f;
        else if (v == "2") o.stopBits = 2.0f;
        else {
            error = "--stop-bits: \"" + v + "\" is not 1, 1.5 or 2";
            return false;
        }
    } else if (name == "tcp") {
        // parseHostPort can leave a reason of its own here; when it does, that reason replaces the
        // general HOST:PORT message.
        std::string brackets;
        const auto read = ports::parseHostPort(v, {}, &brackets);
        if (!read) {
            error =
                "--tcp: \"" + v + (brackets.empty() ? "\" is not HOST:PORT with a port 1-65535" : "\": " + brackets);
            return false;
        }
        // Host and port are set together: code that finds tcpHost set may read tcpPort without
        // testing it.
        o.tcpHost = read->host;
        o.tcpPort = read->port;
    }
    return true;
}

template <class Table>
std::string listOf(const Table& table) {
    // Joins with commas and a final "or": a table of 1, 2 and 3 gives "1, 2 or 3".
    std::string list;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) list += i + 1 == table.size() ? " or " : ", ";
        if constexpr (std::is_arithmetic_v<typename Table::value_type>) list += std::to_string(table[i]);
        else list += table[i];
    }
    return list;
}

template <class Table, class Value>
bool inTable(const Table& table, const Value& v) {
    // Each entry is converted to the option's own type first, so texts are compared by content and
    // numbers as long.
    return std::any_of(table.begin(), table.end(), [&v](const auto& e) { return Value(e) == v; });
}

// ASCII only and independent of the locale, unlike std::isalnum, so an accented letter cannot
// begin a label.
bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Every value as the control takes it; false with the reason (naming the
// option and its value) in `error`.
bool check(const Options& o, const std::vector<std::string>& args, std::string& error) {
    // Searches from the end because the last occurrence is the one in force: after "--baud 300
    // --baud 301" the message quotes "--baud 301".
    auto said = [&args](const char* flag) {
        // The word as it was given (the last one counts), for the message.
        for (std::size_t i = args.size(); i-- > 1;)
            if (args[i - 1] == flag) return std::string(flag) + " " + args[i];
        return std::string(flag);
    };
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"TEXT", &o.text}, {"--tcp", &o.tcpHost}, {"--serial", &o.serial}, {"--parity", &o.parity}};
    // Only whether the conversion works matters here. The host later falls back to an empty string
    // for text it cannot convert, so bad text has to be stopped at this point.
    for (const auto& [what, value] : texts)
        if (*value && !fromLocale(**value)) {
            error = std::string(what) + ": not valid text in the locale's encoding (" + ::nl_langinfo(CODESET) + ")";
            return false;
        }
    if (!fromLocale(o.label)) {
        error = std::string("--label: not valid text in the locale's encoding (") + ::nl_langinfo(CODESET) + ")";
        return false;
    }
    // One chain, so only the first bad value is reported. Its outcome is read from `error` itself,
    // which must therefore be empty when parseOptions is called; an old message left in it would
    // count as a failure.
    if (o.serial && !isDevicePath(*o.serial) && !inTable(kComPorts, *o.serial))
        error = said("--serial") + ": the port must be one of COM1 to COM16 (upper case) or a device path";
    else if (o.serial && isDevicePath(*o.serial) && o.save)
        error = said("--serial") + ": a device path cannot be stored by --save; name it in the device map as a COMn";
    else if (o.baud && !inTable(kBaudRates, *o.baud))
        error = said("--baud") + ": the speed must be one of " + listOf(kBaudRates);
    else if (o.parity && !inTable(kParities, *o.parity))
        error = said("--parity") + ": the parity must be one of " + listOf(kParities);
    else if (o.dataBits && !inTable(kDataBits, *o.dataBits))
        error = said("--data-bits") + ": the data bits must be " + listOf(kDataBits);
    else if (o.address && (*o.address < 0 || *o.address > 255))
        error = said("--address") + ": the address must be a decimal number from 0 to 255";
    else if (o.colour < 1 || o.colour > 3)
        error = said("--color") + ": the colour must be 1 (red), 2 (green) or 3 (amber)";
    else if (o.label.empty() || !isAlnum(o.label.front()))
        error = said("--label") + ": the label must begin with a letter or a digit";
    if (!error.empty()) return false;
    return true;
}

}  // namespace

// The leading slash alone decides; whether the device exists is not looked at.
bool isDevicePath(std::string_view serial) { return !serial.empty() && serial.front() == '/'; }

std::optional<std::u16string> fromLocale(std::string_view bytes) {
    std::u16string out;
    std::mbstate_t state{};
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, p, left, &state);
        // All remaining bytes are offered on each call, so an incomplete character (-2) means the
        // text ends in the middle of one; that is refused just like an invalid sequence (-1).
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) return std::nullopt;
        // mbrtowc returns 0 for a NUL; without counting it as one byte the loop would never
        // advance.
        const std::size_t used = n == 0 ? 1 : n;  // an embedded NUL
        p += used;
        left -= used;
        const auto code = static_cast<std::uint32_t>(c);
        // Beyond 16 bits a character becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600,
        // whose upper bits (0x3D) give 0xD83D and lower ten (0x200) give 0xDE00.
        if (code >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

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
            // "flash" carries no value, so it must be caught before item.value is dereferenced.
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
            // Exactly one item may follow: in "--flash -- HELLO" the "--" is item 1 of 3, and 1 +
            // 2 = 3 passes. None or two after it fail.
            if (i + 2 != items.size()) {
                error = "one TEXT is expected after --";
                return std::nullopt;
            }
            o.text = std::string(items[i + 1].word);
            // Ends the loop, so the word just taken is not visited again and refused as a second
            // TEXT.
            i = items.size();
            break;
        case cli::Item::Kind::MissingValue: error = word + " needs a value"; return std::nullopt;
        case cli::Item::Kind::Unknown:
        case cli::Item::Kind::UnwantedValue: error = "unknown option " + word; return std::nullopt;
        }
    }
    // Tested after the loop, so the order in which the two options were given does not matter.
    if (o.serial && o.tcpHost) {
        error = "--serial and --tcp exclude each other";
        return std::nullopt;
    }
    if (!o.text && !o.save) {
        error = "no TEXT given";
        return std::nullopt;
    }
    // Ranges are checked on the final values only: "--address 300 --address 5" passes, while
    // "--address x --address 5" has already failed in setOption.
    if (!check(o, args, error)) return std::nullopt;
    return o;
}

}  // namespace vexil::str::host
