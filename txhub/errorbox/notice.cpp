#include "txhub/errorbox/notice.h"

#include <vector>

#include "platform/command_line.h"

namespace vexil::errorbox {

Start startOf(int argc, const char* const* argv) {
    static constexpr cli::Option kOptions[] = {{"help", false, 'h'}, {"version"}};
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const std::vector<cli::Item> items = cli::read(args, kOptions, {});
    if (items.empty()) return Start::Show;
    // One option alone, and nothing else.
    if (items.size() > 1 || items.front().kind != cli::Item::Kind::Option) return Start::Wrong;
    return items.front().option->name == "help" ? Start::Usage : Start::Version;
}

}  // namespace vexil::errorbox
