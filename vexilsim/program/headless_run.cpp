/*
 * Plays the sign on a poll loop with no window and saves what it shows when a signal asks for it.
 * runHeadless reads the settings and builds the sign, then opens the message port and the wire
 * station, which both work on the same SimulatorCore. From loop.run() on, the work is done in
 * callbacks. A signal runs the snapshot lambda, which goes through writeDots and writePng to
 * replaceFile. The callbacks refer to locals of runHeadless, so the loop, clock and sign are
 * declared before the port and station and destroyed after them.
 */
#include "vexilsim/program/headless_run.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QImage>

#include "platform/folders.h"
#include "platform/message_port.h"
#include "platform/poll_loop.h"
#include "platform/profile.h"
#include "platform/signals.h"
#include "vexilsim/core/headless_sign.h"
#include "vexilsim/core/resource_ids.h"
#include "vexilsim/core/sign_clock.h"
#include "vexilsim/core/wire_station.h"
#include "vexilsim/model/display_catalogue.h"
#include "vexilsim/render/insertions.h"

namespace vexil::sim {

namespace {

/// Writes `write(temporary)` beside `target` and renames it over `target`,
/// so a reader never sees half a file.
template <typename Write>
bool replaceFile(const std::string& target, Write write) {
    // The temporary name is in the same folder as the target, because a rename cannot cross file
    // systems.
    const std::string temporary = target + ".tmp";
    if (!write(temporary)) {
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    return !ec;
}

bool writeDots(const std::string& file, const std::string& dump) {
    return replaceFile(file, [&](const std::string& path) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << dump;
        // A failed open, write or flush all leave the stream in a failed state, so this one test
        // covers them. The stream closes when the lambda returns, before the rename.
        return static_cast<bool>(out.flush());
    });
}

bool writePng(const std::string& file, SimulatorCore& core) {
    const ScreenCopy* screen = core.screen();
    if (!screen) return false;
    // The display's own columns, without the dot buffer's padding to 8.
    const int width = std::min(core.clientWidth(), screen->width());
    // Taking the smaller size on both axes keeps the row copy below inside the screen copy as well
    // as the image.
    const int height = std::min(core.clientHeight(), screen->height());
    QImage image(width, height, QImage::Format_RGB32);
    screen->read([&](const Rgb32* pixels, int fullWidth, int) {
        for (int y = 0; y < height; ++y)
            std::copy(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(fullWidth),
                      pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(fullWidth) + width,
                      reinterpret_cast<Rgb32*>(image.scanLine(y)));
    });
    return replaceFile(file, [&](const std::string& path) {
        // The format is named because the temporary path ends in ".tmp", from which Qt could not
        // tell it.
        return image.save(QFile::decodeName(QByteArray::fromStdString(path)), "PNG");
    });
}

}  // namespace

int runHeadless(const CommandLine& commandLine, const WireOptions& wire) {
    vexil::ProfileFile settings(vexil::folders::vexilsimSettingsFile());
    const DisplayConfig display = startupDisplay(commandLine, settings.getString(kSettingsSection, kKeyCmdInfo));
    const bool twentyFourHour = settings.getInt(kSettingsSection, kKeyTwentyFourHour, 0) != 0;
    // Clamped while still a long, so a huge saved value cannot wrap in the cast; a saved 40
    // becomes 31. readStartup allows the window up to 255.
    const int zoom = static_cast<int>(std::clamp(settings.getInt(kSettingsSection, kKeyZoom, kDefaultZoom), 0L, 31L));

    const std::string className = commandLine.className();
    if (!vexil::validClassName(className)) {
        std::cerr << "vexilsim: cannot register the window class '" << className
                  << "': use letters, digits, '.', '_' and '-' only\n";
        return 1;
    }

    vexil::PollLoop loop;
    SignClock clock;
    HeadlessSign sign(loop, display, zoom, settings, &clock, twentyFourHour);

    std::string error;
    auto port = vexil::MessagePort::registerClass(
        className, loop,
        [&sign](const vexil::PortMessage& m) -> std::int64_t {
            if (m.kind == vexil::MessageKind::Show) return 1;  // nothing to show
            // There is no real screen to limit the sign, so the room is given as 2^30 each way. A
            // message without a result is answered with 0.
            return sign.core().handleCopyData(m.dwData, m.data, ScreenRoom{1 << 30, 1 << 30}).value_or(0);
        },
        &error);
    if (!port) {
        std::cerr << "vexilsim: cannot register the window class '" << className << "': " << error
                  << " (give another one with -class)\n";
        return 1;
    }

    auto station = WireStation::open(loop, sign.core(), clock, wire, std::cout, &error);
    if (!station) {
        std::cerr << "vexilsim: " << error << '\n';
        return 1;
    }
    station->sign().setTimeFormatHandler([&sign](bool on) { sign.core().setTwentyFourHourClock(on); });

    // Once set, this stays set: a failed SIGUSR1 snapshot makes the exit status 1 even if the last
    // snapshot succeeds.
    bool snapshotFailed = false;
    auto snapshot = [&] {
        if (wire.dots && !writeDots(*wire.dots, sign.dots())) {
            std::cerr << "vexilsim: cannot write " << *wire.dots << '\n';
            snapshotFailed = true;
        }
        if (wire.png && !writePng(*wire.png, sign.core())) {
            std::cerr << "vexilsim: cannot write " << *wire.png << '\n';
            snapshotFailed = true;
        }
    };
    auto signals = vexil::SignalWatch::install(loop, {SIGTERM, SIGINT, SIGUSR1}, [&](int signo) {
        snapshot();
        if (signo != SIGUSR1) loop.quit(0);
    });
    // Printed once the port, the lines and the signals are all in place, and flushed by endl, so a
    // script can wait for this line before it sends anything.
    std::cout << "vexilsim: running without a window as class " << className << std::endl;
    loop.run();
    return snapshotFailed ? 1 : 0;
}

}  // namespace vexil::sim
