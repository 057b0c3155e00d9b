// The programs' option reader over arbitrary words (the input split at zero
// bytes; the first byte picks the rules). Whatever the words, the items
// point into them, only the last item may be a fault, an option item names
// one of the options, and a value comes only with an option that takes one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_input.h"
#include "platform/command_line.h"

using vexil::fuzz::check;

namespace {

constexpr vexil::cli::Option kOptions[] = {
    {"home", true, 0}, {"headless", false, 0}, {"help", false, 'h'}, {"baud", true, 'b'}, {"x", false, 0},
};

bool inside(std::string_view part, const std::vector<std::string_view>& words) {
    for (std::string_view w : words)
        if (part.data() >= w.data() && part.data() + part.size() <= w.data() + w.size()) return true;
    return part.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const vexil::cli::Rules rules{.operandEndsOptions = (data[0] & 1) != 0,
                                  .valueAfterEquals = (data[0] & 2) != 0,
                                  .dashWordsAreOperands = (data[0] & 4) != 0,
                                  .doubleDashIsOperand = (data[0] & 8) != 0};
    const auto words = vexil::fuzz::splitWords(vexil::fuzz::asText(data + 1, size - 1));
    const auto views = vexil::fuzz::viewsOf(words);
    const auto items = vexil::cli::read(views, kOptions, rules);
    using Kind = vexil::cli::Item::Kind;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        check(inside(item.word, views));
        if (item.value) check(inside(*item.value, views));
        const bool fault =
            item.kind == Kind::Unknown || item.kind == Kind::MissingValue || item.kind == Kind::UnwantedValue;
        if (fault) check(i + 1 == items.size());
        if (item.kind == Kind::Option) {
            check(item.option >= kOptions && item.option < kOptions + std::size(kOptions));
            check(item.option->takesValue == item.value.has_value());
            (void)item.spelled();
        }
    }
    return 0;
}
