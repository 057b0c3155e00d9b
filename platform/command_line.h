// The one reader of the programs' command lines: it splits the words into
// options (with their values), operands and the first fault, in order; each
// program then says what an option means and words its own messages.
//
// The reading is glibc's getopt_long. It was chosen over an option library
// such as CLI11 because it reads these command lines as they have always
// been read: an option's value is the next word whatever it looks like
// ("--home --headless" names the folder "--headless"), the first operand can
// end the options (txhub's submission words after them may look like
// options), operands between options keep their order, and it needs no
// package beyond the C library. Around it this file keeps what getopt does
// not: a long option is known only by its whole name (getopt would take
// "--head" for "--headless"), a short option only as its own word ("-h",
// not "-hh"), a word the program does not know stops the reading as an
// unknown option, and a few programs' own rules (below).
//
// getopt keeps its state in globals: one reading at a time, on any thread.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vexil::cli {

/// One option a program takes.
struct Option {
    std::string_view name;    ///< the long name without its dashes: "home" for --home
    bool takesValue = false;  ///< the next word, or what follows '=', is its value
    char letter = 0;          ///< also written "-h"; 0: no short form
};

/// How a program reads the words that are not its options.
struct Rules {
    /// The first operand ends the options: it and every word after it are
    /// operands. Else operands may stand between options.
    bool operandEndsOptions = false;
    /// "--name=value" as well as "--name value". Else a word with '=' after
    /// a long option's name is an unknown option.
    bool valueAfterEquals = true;
    /// A word "-x" that is not a short option is an operand (a text that
    /// begins with '-', a flag of the simulator's own). Else it is an
    /// unknown option.
    bool dashWordsAreOperands = false;
    /// "--" is an operand, and options still follow it. Else it ends the
    /// options.
    bool doubleDashIsOperand = false;
};

/// One word, or one option with its value, of the command line.
struct Item {
    enum class Kind {
        Option,        ///< `option`, with `value` when it takes one
        Operand,       ///< `word`
        EndOfOptions,  ///< "--": every later word is an Operand
        // The reading stops at these.
        Unknown,        ///< `word` names no option of the program
        MissingValue,   ///< `option` takes a value and the command line ends
        UnwantedValue,  ///< `option` takes no value and was given one after '='
    };
    Kind kind = Kind::Operand;
    const Option* option = nullptr;
    /// The word as written: the option's ("--home=/x"), or the operand.
    std::string_view word;
    std::optional<std::string_view> value;

    /// The option as written, without a value after '=': "--home" of
    /// "--home=/x"; the whole word for a word of one dash.
    std::string_view spelled() const;
};

/// Reads `args` (the program name left out) against `options`. The items
/// point into `args` and `options`. An Unknown, MissingValue or
/// UnwantedValue item is the last one.
std::vector<Item> read(std::span<const std::string_view> args, std::span<const Option> options, const Rules& rules);

}  // namespace vexil::cli
