#include "txhub/errorbox/notice.h"

namespace vexil::errorbox {

Start startOf(int argc, const char* const* argv) {
    if (argc <= 1) return Start::Show;
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) return Start::Usage;
    if (argc == 2 && std::string_view(argv[1]) == "--version") return Start::Version;
    return Start::Wrong;
}

}  // namespace vexil::errorbox
