#include "vexilsim/preview/preview_run.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_port.h"
#include "vexilsim/model/sign_display.h"
#include "vexilsim/preview/gif_writer.h"
#include "vexilsim/preview/png_file.h"
#include "vexilsim/render/dot_dump.h"
#include "vexilsim/render/renderer.h"
#include "vexilsim/render/screen_copy.h"

namespace vexil::sim {

namespace {

/// One 10 ms frame, in the GIF's hundredths of a second.
constexpr int kFrameDelayCs = 1;

bool readPayload(const std::filesystem::path& file, std::string& data, std::ostream& err) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        err << "vexilsim-render: cannot read " << file.string() << ": it is a folder\n";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err << "vexilsim-render: cannot read " << file.string() << ": " << std::strerror(errno) << '\n';
        return false;
    }
    // The same bound as a message to the simulator's window. Reading stops
    // one byte past it, so a file without end (a device, a pipe) is refused
    // rather than read until memory runs out.
    data.clear();
    char chunk[64 * 1024];
    while (data.size() <= vexil::kMaxPortData && in.read(chunk, sizeof chunk).gcount() > 0)
        data.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        err << "vexilsim-render: cannot read " << file.string() << '\n';
        return false;
    }
    if (data.size() > vexil::kMaxPortData) {
        err << "vexilsim-render: " << file.string() << " is larger than the simulator accepts (64 MiB)\n";
        return false;
    }
    return true;
}

/// The visible part of the screen copy: the display's own columns, without
/// the padding of the dot buffer to a multiple of 8.
std::vector<std::uint32_t> visiblePixels(const ScreenCopy& screen, int width, int height) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    screen.read([&](const Rgb32* pixels, int fullWidth, int fullHeight) {
        for (int y = 0; y < height && y < fullHeight; ++y) {
            const Rgb32* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(fullWidth);
            std::copy(row, row + std::min(width, fullWidth),
                      out.begin() +
                          static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * static_cast<std::size_t>(width)));
        }
    });
    return out;
}

/// Reads every payload file; false (the message written) when one cannot be.
bool readPayloads(const PreviewOptions& options, std::vector<std::string>& payloads, std::ostream& err) {
    payloads.resize(options.payloads.size());
    for (std::size_t i = 0; i < options.payloads.size(); ++i)
        if (!readPayload(options.payloads[i], payloads[i], err)) return false;
    return true;
}

/// The first file arrives as a replace (code 586), the others as adds
/// (842), as the window would take them.
void loadPayloads(Renderer& renderer, SignDisplay& display, const std::vector<std::string>& payloads) {
    renderer.pauseForReplace();
    display.clearAll();
    if (!payloads.empty()) display.parsePayload(payloads.front());
    renderer.resumeAfterReplace();
    for (std::size_t i = 1; i < payloads.size(); ++i) display.parsePayload(payloads[i]);
}

/// The size of the image that the preview writes: the display's own
/// columns (the screen copy is padded to a multiple of 8).
struct ImageSize {
    int width = 0;
    int height = 0;
};

/// Ticks the frames, each one into the GIF when it is asked for; false
/// (the message written) when the GIF cannot be written.
bool playFrames(const PreviewOptions& options, Renderer& renderer, const ScreenCopy& screen, ImageSize image,
                std::ostream& err) {
    GifWriter gif;
    auto failed = [&] {
        err << "vexilsim-render: " << gif.error() << '\n';
        return false;
    };
    if (options.gif) {
        const ColourTable& table = renderer.frameBuffer().normalTable();
        if (!gif.open(*options.gif, image.width, image.height,
                      std::span<const std::uint32_t>(table.data(), table.size())))
            return failed();
    }
    for (long frame = 0; frame < options.frames; ++frame) {
        renderer.tick();
        if (options.gif && !gif.addFrame(visiblePixels(screen, image.width, image.height), kFrameDelayCs))
            return failed();
    }
    if (options.gif && !gif.finish()) return failed();
    return true;
}

}  // namespace

int runPreview(const PreviewOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<std::string> payloads;
    if (!readPayloads(options, payloads, err)) return 1;

    std::time_t start = std::time(nullptr);
    if (options.time) {
        std::tm tm = *options.time;
        start = std::mktime(&tm);
    }
    // The clock stands still: every frame sees the same time.
    vexil::VirtualClock clock(start);

    SignDisplay display(options.display);
    const int pitch = options.zoom + 1;
    ScreenCopy screen((options.display.columns + 7) / 8 * 8 * pitch, options.display.rows * pitch);

    RendererOptions ro;
    ro.zoom = options.zoom;
    ro.clock = &clock;
    ro.seed = options.seed;
    ro.target = &screen;
    ro.twentyFourHour = options.twentyFourHour;
    Renderer renderer(display, ro);
    loadPayloads(renderer, display, payloads);

    const ImageSize image{options.display.columns * pitch, options.display.rows * pitch};
    if (!playFrames(options, renderer, screen, image, err)) return 1;
    if (options.png &&
        !writePng(*options.png, visiblePixels(screen, image.width, image.height), image.width, image.height)) {
        err << "vexilsim-render: cannot write " << options.png->string() << '\n';
        return 1;
    }
    if (options.dots) out << dumpDots(renderer.frameBuffer(), renderer.frameCount());
    out.flush();
    return 0;
}

}  // namespace vexil::sim
