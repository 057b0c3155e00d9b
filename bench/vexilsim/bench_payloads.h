// Payloads and displays of the simulator's benchmarks: a held page that
// never changes, and a demonstration in automatic mode and colour through
// several messages, a rainbow, the time and the date, so the frames visit
// many display modes.
#pragma once

#include <string>

#include "signproto/packet_writer.h"
#include "vexilsim/model/display_config.h"

namespace vexil::sim::bench {

inline std::string heldPage() {
    // Hold ("b") at the fill position, red, one steady line.
    return signproto::writePacket(signproto::Notation::Raw, 'Z', "00",
                                  {std::string("AA\x1B"
                                               "0b\x1C"
                                               "1HELD PAGE")});
}

inline std::string demonstration() {
    const std::string text = "\x1B"
                             "0oVEXIL SIGNS\x1B"
                             "0o\x1C"
                             "9RAINBOW TEXT ON THE SIGN\x1B"
                             "0o\x13 \x0B"
                             "8"
                             "\x1B"
                             "0o\x1C"
                             "BEVERY MODE IN TURN\x1B"
                             "0oGOOD MORNING";
    return signproto::writePacket(signproto::Notation::Raw, 'Z', "00", {"AA" + text});
}

/// A display of the benchmarks: the default one, or a size of its own with
/// every display mode.
struct BenchDisplay {
    const char* name;
    int columns;
    int rows;
    int zoom;
};

inline constexpr BenchDisplay kDefaultDisplay{"default_zoom5", 120, 24, 5};
inline constexpr BenchDisplay kLargeDisplay{"640x480_zoom1", 640, 480, 1};

/// Frames of the sign in each measurement (10 ms each).
inline constexpr int kMeasuredFrames = 500;

/// An offscreen screen large enough that neither display has its zoom
/// lowered: the contents of a configuration file of Qt's offscreen platform.
inline constexpr const char* kLargeScreenJson =
    R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 3840, "height": 2160}]})";

}  // namespace vexil::sim::bench
