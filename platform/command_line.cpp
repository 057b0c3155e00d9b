#include "platform/command_line.h"

#include <string>

#include <getopt.h>

namespace vexil::cli {

namespace {

/// getopt_long's code of the long option at index i: above every letter.
constexpr int kLongCode = 0x100;

/// What one getopt_long scan ends with.
enum class Next { Done, Rescan };

class Reader {
public:
    Reader(std::span<const std::string_view> args, std::span<const Option> options, const Rules& rules)
        : args_(args), options_(options), rules_(rules), words_(args.begin(), args.end()) {
        for (std::size_t i = 0; i < options.size(); ++i) {
            names_.emplace_back(options[i].name);
            if (options[i].letter) {
                shortNames_.push_back(options[i].letter);
                if (options[i].takesValue) shortNames_.push_back(':');
            }
        }
        // Once every name is in place: getopt keeps pointers to them.
        for (std::size_t i = 0; i < options.size(); ++i)
            longs_.push_back({names_[i].c_str(), options[i].takesValue ? required_argument : no_argument, nullptr,
                              kLongCode + static_cast<int>(i)});
        longs_.push_back({nullptr, 0, nullptr, 0});
    }

    std::vector<Item> read() {
        std::size_t from = 0;
        while (from < args_.size() && scan(from) == Next::Rescan) {}
        return std::move(items_);
    }

private:
    // One getopt_long scan of args[from...], until the end or a word that
    // getopt cannot go on after. Sets `from` to the word to scan again from.
    Next scan(std::size_t& from) {
        // The words behind a slot for the program name, which getopt never reads.
        std::vector<char*> argv{programName_.data()};
        for (std::size_t i = from; i < words_.size(); ++i) argv.push_back(words_[i].data());
        argv.push_back(nullptr);
        const int argc = static_cast<int>(argv.size()) - 1;
        // "-": operands come back in order (code 1); "+": the first one ends
        // the scan. ":": a missing value is told from an unknown option.
        const std::string optstring = std::string(rules_.operandEndsOptions ? "+:" : "-:") + shortNames_;
        ::opterr = 0;
        ::optind = 0;  // a fresh scan
        for (;;) {
            const int before = ::optind == 0 ? 1 : ::optind;
            const std::size_t at = from + static_cast<std::size_t>(before) - 1;
            const int code = ::getopt_long(argc, argv.data(), optstring.c_str(), longs_.data(), nullptr);
            if (code == -1) {
                if (before >= argc) return Next::Done;
                if (args_[at] == "--" && ::optind == before + 1) {
                    if (rules_.doubleDashIsOperand) return operandThenRescan(at, from);
                    add(Item::Kind::EndOfOptions, nullptr, at);
                    operandsFrom(at + 1);
                    return Next::Done;
                }
                operandsFrom(at);  // the first operand ended the options
                return Next::Done;
            }
            if (code == 1) {
                add(Item::Kind::Operand, nullptr, at);
                continue;
            }
            // An option getopt knew but that is not written as this program
            // takes it, or a word that names none.
            const Option* option = optionOfCode(code == ':' || code == '?' ? ::optopt : code);
            if (!option || !writtenWhole(*option, args_[at])) {
                if (rules_.dashWordsAreOperands && !args_[at].starts_with("--")) return operandThenRescan(at, from);
                add(Item::Kind::Unknown, nullptr, at);
                return Next::Done;
            }
            if (code == ':' || code == '?') {
                add(code == ':' ? Item::Kind::MissingValue : Item::Kind::UnwantedValue, option, at);
                return Next::Done;
            }
            Item& item = add(Item::Kind::Option, option, at);
            if (option->takesValue) item.value = valueOf(at);
        }
    }

    Next operandThenRescan(std::size_t at, std::size_t& from) {
        add(Item::Kind::Operand, nullptr, at);
        from = at + 1;
        return Next::Rescan;
    }

    void operandsFrom(std::size_t at) {
        for (; at < args_.size(); ++at) add(Item::Kind::Operand, nullptr, at);
    }

    Item& add(Item::Kind kind, const Option* option, std::size_t at) {
        items_.push_back(Item{kind, option, args_[at], std::nullopt});
        return items_.back();
    }

    const Option* optionOfCode(int code) const {
        if (code >= kLongCode) return &options_[static_cast<std::size_t>(code - kLongCode)];
        if (code == 0) return nullptr;  // an unknown long option
        for (const Option& o : options_)
            if (o.letter == code) return &o;
        return nullptr;
    }

    // The option's whole name, and a value after '=' only where allowed;
    // its letter as a word of its own.
    bool writtenWhole(const Option& option, std::string_view word) const {
        if (!word.starts_with("--")) return word.size() == 2 && word[1] == option.letter;
        word.remove_prefix(2);
        const std::size_t equals = word.find('=');
        if (equals != std::string_view::npos && !rules_.valueAfterEquals) return false;
        return word.substr(0, equals) == option.name;
    }

    // The value of the option at `at`: after the '=' of its word, else the
    // next word (getopt has checked that there is one).
    std::string_view valueOf(std::size_t at) const {
        const std::string_view word = args_[at];
        if (const std::size_t equals = word.find('='); word.starts_with("--") && equals != std::string_view::npos)
            return word.substr(equals + 1);
        return args_[at + 1];
    }

    std::span<const std::string_view> args_;
    std::span<const Option> options_;
    const Rules& rules_;
    std::vector<std::string> words_;  // getopt's copies, NUL-terminated
    std::vector<std::string> names_;
    std::vector<::option> longs_;
    std::string shortNames_;
    std::string programName_ = "program";
    std::vector<Item> items_;
};

}  // namespace

std::string_view Item::spelled() const {
    if (!word.starts_with("--")) return word;
    return word.substr(0, word.find('='));
}

std::vector<Item> read(std::span<const std::string_view> args, std::span<const Option> options, const Rules& rules) {
    return Reader(args, options, rules).read();
}

}  // namespace vexil::cli
