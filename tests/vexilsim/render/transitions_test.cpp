// The motion of every transition, held by golden dot frames: a two-line page
// on a small three-colour display, its dots at a quarter, half and three
// quarters of the transition, beside the transition's length in frames. The
// length runs to the last frame that changes a dot before the next page.
// A transition replaced by a cut (the page drawn at once) changes both the
// length and the frames.
//
// The golden files live in golden/, one per transition, as dot dumps (see
// dot_dump.h), so a diff shows what moved. They are written by this test
// when VEXIL_WRITE_GOLDEN=1 is set (it then fails, so that a written file
// is never taken as a pass); look at the frames before keeping them, e.g.
// `vexilsim-render --display "G,48,16,3,7FFF,3FF,77" --seed 1
// --time "2004-01-03 13:05:00" --frames N --png out.png PAYLOAD`.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace vexil::sim::testing {
namespace {

const DisplayConfig kSmall = display("G,48,16,3,7FFF,3FF,77");

struct Transition {
    const char* file;       ///< golden/<file>.txt
    const char* modeBytes;  ///< after ESC and the fill position
};

const Transition kTransitions[] = {
    {"roll_up", "e"},    {"roll_down", "f"},     {"roll_left", "g"}, {"roll_right", "h"}, {"roll_in", "p"},
    {"roll_out", "q"},   {"wipe_up", "i"},       {"wipe_down", "j"}, {"wipe_left", "k"},  {"wipe_right", "l"},
    {"wipe_in", "r"},    {"wipe_out", "s"},      {"scroll", "m"},    {"twinkle", "n0"},   {"sparkle", "n1"},
    {"snow", "n2"},      {"interlock", "n3"},    {"switch", "n4"},   {"slide", "n5"},     {"spray", "n6"},
    {"starburst", "n7"}, {"colour_cycle", "nC"},
};

// Red "ABCDEFG" over green "HIJKLMN" (most of the width), at speed 5 so that the holds stay short.
std::string payload(const char* modeBytes) {
    return textPacket(std::string("\x1B"
                                  "0") +
                      modeBytes +
                      "\x19\x1C"
                      "1ABCDEFG\x0D\x1C"
                      "2HIJKLMN");
}

// Every frame of a transition's page, up to the next page, and the last
// frame that changed a dot.
struct Motion {
    std::vector<std::string> frames;  ///< frames[n]: the dots after n ticks
    int last = 0;
};

Motion play(const Transition& t) {
    Sim s(payload(t.modeBytes), kSmall);
    Motion m;
    m.frames.push_back(s.rows());
    for (int n = 1; n <= 20000; ++n) {
        s.tick();
        if (s.renderer().pageCount() > 1) break;  // the next page has begun
        m.frames.push_back(s.rows());
        if (m.frames[static_cast<std::size_t>(n)] != m.frames[static_cast<std::size_t>(n - 1)]) m.last = n;
    }
    return m;
}

int quarterFrame(const Motion& m, int quarter) { return std::max(1, m.last * quarter / 4); }

// The golden text of one transition: its length, then the three frames.
std::string golden(const Transition& t) {
    const Motion m = play(t);
    std::ostringstream out;
    out << "transition " << t.file << " mode " << t.modeBytes << " frames " << m.last << '\n';
    for (int quarter = 1; quarter <= 3; ++quarter) {
        const int n = quarterFrame(m, quarter);
        out << "frame " << n << " columns " << kSmall.columns << " rows " << kSmall.rows << '\n'
            << m.frames[static_cast<std::size_t>(n)];
    }
    return out.str();
}

std::filesystem::path goldenFile(const Transition& t) {
    return std::filesystem::path(VEXIL_GOLDEN_DIR) / (std::string(t.file) + ".txt");
}

TEST(Transitions, EachMovesAsItsGoldenFramesShow) {
    const char* write = std::getenv("VEXIL_WRITE_GOLDEN");
    const bool writing = write && std::string(write) == "1";
    for (const Transition& t : kTransitions) {
        const std::string got = golden(t);
        if (writing) {
            std::ofstream(goldenFile(t), std::ios::binary) << got;
            ADD_FAILURE() << "wrote " << goldenFile(t).filename() << ": look at it, then run again without "
                          << "VEXIL_WRITE_GOLDEN";
            continue;
        }
        std::ifstream in(goldenFile(t), std::ios::binary);
        ASSERT_TRUE(in) << "no golden file " << goldenFile(t).filename();
        const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got, want) << t.file;
    }
}

TEST(Transitions, NoneIsACut) {
    // Every transition takes frames to bring the page in, and at its first
    // quarter the display is not yet what it shows at the end.
    for (const Transition& t : kTransitions) {
        const Motion m = play(t);
        EXPECT_GE(m.last, 8) << t.file;
        EXPECT_NE(m.frames[static_cast<std::size_t>(quarterFrame(m, 1))], m.frames[static_cast<std::size_t>(m.last)])
            << t.file;
    }
}

}  // namespace
}  // namespace vexil::sim::testing
