// vexilsim-render as a program: its arguments, its errors, and the files
// and dot dump it writes.
#include <algorithm>
#include <sstream>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/vexilsim/sim_test_support.h"

namespace vexil::sim {
namespace {

using test::textPacket;
using test_support::runProgram;
using test_support::TempDir;

// Runs the real vexilsim-render as a child process and judges it by its exit status, its two
// output streams and the files it leaves. The fixture writes two small payloads into a temporary
// folder, and each test passes their paths with the options it examines. Dot dumps are split into
// lines and checked as text, while the PNG and GIF files are opened again with Qt in the test's
// own process.
std::filesystem::path renderProgram() { return test_support::binDir() / "vexilsim-render"; }

QGuiApplication& app() {
    // Needed only for reading images back here; the program under test has its own process. The
    // arguments are static because QGuiApplication refers to them as long as it lives.
    static int argc = 1;
    static char name[] = "preview_test";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QGuiApplication(argc, argv);
    return *instance;
}

class PreviewTest : public ::testing::Test {
protected:
    PreviewTest() {
        // The literals are split because a hex escape takes in every hex digit that follows:
        // "\x1b0b" in one piece would be a single escape, not the byte 0x1B followed by "0b".
        test_support::writeFile(dir / "hello.ezt", textPacket('A', "\x1b"
                                                                   "0b"
                                                                   "\x1c"
                                                                   "1HELLO"));
        test_support::writeFile(dir / "string.ezg", test::stringPacket('1', "WORLD"));
    }
    test_support::RunResult run(std::vector<std::string> args) { return runProgram(renderProgram(), args, dir.path()); }
    TempDir dir;
};

// getline yields no extra entry for a final newline, so the number of entries is the number of
// printed lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST_F(PreviewTest, DotsDumpTheLastFrame) {
    const auto r = run({"--frames", "3", "--seed", "1", "--dots", (dir / "hello.ezt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines(r.out);
    // One heading and 24 rows of dots; earlier frames are not printed, as the heading with number
    // 3 confirms.
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "frame 3 columns 120 rows 24");
    std::size_t red = 0;
    // Starts at 1 to skip the heading. Each row must be exactly 120 characters of 0 or 1, and the
    // ones are added up as lit dots.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].size(), 120u);
        EXPECT_EQ(rows[i].find_first_not_of("01"), std::string::npos) << rows[i];
        red += static_cast<std::size_t>(std::count(rows[i].begin(), rows[i].end(), '1'));
    }
    EXPECT_GT(red, 20u);  // the red text of the hold page

    // The display text sets the size of the dump.
    const auto small = run({"--display", "Small,32,8,1,3FFF,3FF,7", "--dots", (dir / "hello.ezt").string()});
    ASSERT_EQ(small.status, 0) << small.err;
    // Without "--frames" one frame is made. The display's 32 and 8 replace the 120 x 24 of the
    // first run, which leaves 8 rows and the heading.
    EXPECT_EQ(lines(small.out).at(0), "frame 1 columns 32 rows 8");
    EXPECT_EQ(lines(small.out).size(), 9u);
}

TEST_F(PreviewTest, SameSeedAndTimeGiveTheSameFrames) {
    // Automatic mode and colour are random choices: the seed fixes them.
    test_support::writeFile(dir / "auto.ezt", textPacket('A', "\x1b"
                                                              "0o"
                                                              "\x1c"
                                                              "CTIME \x13 DATE \x0b"
                                                              "8"));
    // The clock moves on between the two runs, so the time is fixed as well as the seed. Over 120
    // frames, differing random choices have room to show in the final dump.
    const std::vector<std::string> args{
        "--frames", "120", "--seed", "42", "--time", "2004-01-03 13:05:00", "--dots", (dir / "auto.ezt").string()};
    const auto a = run(args);
    const auto b = run(args);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
}

TEST_F(PreviewTest, WritesAPngAndAnAnimatedGifOfTheVisibleDisplay) {
    const auto png = dir / "out.png";
    const auto gif = dir / "out.gif";
    // One run takes both payloads and writes both files, so the two outputs must work together.
    const auto r = run({"--zoom", "2", "--frames", "60", "--png", png.string(), "--gif", gif.string(),
                        (dir / "hello.ezt").string(), (dir / "string.ezg").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    app();
    const QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull());
    // Zoom 2 draws three pixels for each dot, so 120 x 24 dots become 360 x 72 pixels.
    EXPECT_EQ(image.size(), QSize(120 * 3, 24 * 3));
    int red = 0;
    // The mask drops the alpha byte, so only the colour decides whether a pixel counts as red.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF0000) ++red;
    EXPECT_GT(red, 50);

    QImageReader reader(QString::fromStdString(gif.string()), "gif");
    EXPECT_TRUE(reader.supportsAnimation());
    const QImage first = reader.read();
    ASSERT_FALSE(first.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(first.size(), QSize(120 * 3, 24 * 3));
}

// Status 1 stands for files that cannot be read or written, status 2 for a command line that
// cannot be used.
TEST_F(PreviewTest, ErrorsAreClearAndNonZero) {
    const std::string hello = (dir / "hello.ezt").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // The dates include one in the right form for a day that does not exist, 30 February. The
    // option cases carry a readable payload where the payload itself is not the point, so the
    // error comes from the option.
    const std::vector<Case> cases{
        {{"--dots", (dir / "missing.ezt").string()}, 1, "cannot read " + (dir / "missing.ezt").string()},
        {{"--dots", dir.path().string()}, 1, "it is a folder"},
        // A file without end is refused at the size bound, not read until memory runs out.
        {{"--dots", "/dev/zero"}, 1, "larger than the simulator accepts"},
        {{"--display", "Broken,12", "--dots", hello}, 2, "malformed display text 'Broken,12'"},
        {{"--display", "Wide,0,16,1,3FFF,3FF,77", "--dots", hello}, 2, "cannot be shown"},
        {{"--zoom", "x", "--dots", hello}, 2, "--zoom"},
        {{"--frames", "0", "--dots", hello}, 2, "--frames"},
        {{"--time", "2004-02-30 10:00:00", "--dots", hello}, 2, "--time"},
        {{"--time", "yesterday", "--dots", hello}, 2, "--time"},
        {{"--seed", "-1", "--dots", hello}, 2, "--seed"},
        {{"--dots"}, 2, "no payload"},
        {{hello}, 2, "nothing to write"},
        {{"--bogus", "--dots", hello}, 2, "unknown option --bogus"},
        {{"--dots", "--zoom"}, 2, "needs a value"},
        {{"--png", (dir / "no" / "such" / "x.png").string(), hello}, 1, "cannot write"},
        {{"--gif", (dir / "no" / "such" / "x.gif").string(), hello}, 1, "cannot create"},
    };
    for (const Case& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
        // The message is searched for as a part of the error output, which may hold more text
        // around it.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Help is a success: it goes to standard output with status 0, though neither payload nor
    // output is given.
    const auto help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: vexilsim-render"), std::string::npos);
}

}  // namespace
}  // namespace vexil::sim
