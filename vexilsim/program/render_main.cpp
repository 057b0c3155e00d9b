// vexilsim-render: the sign simulator without a window, for previews and
// tests. See preview_options.h for the command line.
#include <iostream>
#include <string_view>
#include <vector>

#include "vexilsim/model/operator_texts.h"
#include "vexilsim/preview/preview_options.h"
#include "vexilsim/preview/preview_run.h"

// Turns the arguments into preview options, then either answers at once or hands over to
// runPreview, whose result becomes the exit status. A bad command line gives 2, which keeps it
// apart from the 1 of a failed file.
int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const vexil::sim::PreviewOptions options = vexil::sim::parsePreviewOptions(args);
    // Tested before help and version, so an error wins when they come together.
    if (!options.error.empty()) {
        std::cerr << "vexilsim-render: " << options.error << "\n\n" << vexil::sim::previewUsage();
        return 2;
    }
    if (options.help) {
        std::cout << vexil::sim::previewUsage();
        return 0;
    }
    if (options.version) {
        std::cout << vexil::sim::kRenderVersionName << ' ' << VEXIL_VERSION << '\n';
        return 0;
    }
    return vexil::sim::runPreview(options, std::cout, std::cerr);
}
