// The preview's GIF writer, read back by Qt's GIF reader (frame by frame,
// composed as a viewer shows them) and recognised by file(1).
#include "vexilsim/preview/gif_writer.h"

#include <cstdio>
#include <memory>
#include <random>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include "tests/support/files.h"

namespace vexil::sim {
namespace {

using test_support::TempDir;
using Frame = std::vector<std::uint32_t>;

// Writes small GIFs with GifWriter and checks them from outside the writer: pixels through Qt's
// decoder, delays through a walk over the raw blocks, and the format through the file command.
// Each test follows the writer's order of open, addFrame and finish, and reads a file back only
// after finish has succeeded. Pictures are flat row-major vectors of opaque 32-bit colours, so
// that written and decoded frames compare directly.
QGuiApplication& app() {
    // QGuiApplication keeps references to argc and argv for its whole life, hence the static
    // storage. The instance is made on the first call and not deleted, so that repeated calls
    // share it.
    static int argc = 1;
    static char name[] = "gif_writer_test";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QGuiApplication(argc, argv);
    return *instance;
}

struct ReadFrame {
    Frame pixels;
    int delayMs = 0;
};

// Decodes until Qt has no further image. A decoding error also ends the loop and gives a shorter
// list, so callers check the number of frames before they index it.
std::vector<ReadFrame> readGif(const std::filesystem::path& file, int width, int height) {
    app();
    QImageReader reader(QString::fromStdString(file.string()), "gif");
    std::vector<ReadFrame> frames;
    while (true) {
        QImage image = reader.read();
        if (image.isNull()) break;
        EXPECT_EQ(image.width(), width);
        EXPECT_EQ(image.height(), height);
        image = image.convertToFormat(QImage::Format_RGB32);
        ReadFrame f;
        // Asked after read(), so the delay belongs to the frame just decoded.
        f.delayMs = reader.nextImageDelay();
        // Row by row, which puts pixel (x, y) at y * width + x as in the frames the tests build.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) f.pixels.push_back(image.pixel(x, y) | 0xFF000000u);
        frames.push_back(std::move(f));
        if (!reader.canRead()) break;
    }
    return frames;
}

/// The delays (hundredths of a second) of the graphic control extensions,
/// read by walking the file's blocks. Viewers, Qt's reader among them, show
/// a delay of 1 as 10, so the stored value is checked here.
std::vector<int> storedDelays(const std::filesystem::path& file) {
    const std::string b = test_support::fileText(file);
    std::vector<int> delays;
    // Reads past the end give 0, so a truncated file cannot lead the walk out of the buffer.
    auto byte = [&](std::size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0u; };
    // The header and screen descriptor take 6 + 7 bytes. Bit 7 of byte 10 announces a global
    // colour table of 2 << n entries, n being the low three bits: n = 7 gives 256 entries of 3
    // bytes, so the first block is at 13 + 768 = 781.
    std::size_t pos = 13 + ((byte(10) & 0x80) ? 3u * (2u << (byte(10) & 7)) : 0u);
    // Sub-blocks are a length byte and that many data bytes; a zero length ends the chain, and the
    // last step passes over that zero.
    auto skipSubBlocks = [&] {
        while (pos < b.size() && byte(pos) != 0) pos += byte(pos) + 1;
        ++pos;
    };
    while (pos < b.size() && byte(pos) != 0x3B) {
        if (byte(pos) == 0x21) {
            // In a graphic control extension, the delay follows the label, the size and the flags,
            // low byte first: bytes 3, 0 mean 3 hundredths.
            if (byte(pos + 1) == 0xF9) delays.push_back(static_cast<int>(byte(pos + 4) | byte(pos + 5) << 8));
            // Past the introducer and the label the position is at a sub-block length, so every
            // kind of extension can be skipped the same way.
            pos += 2;
            skipSubBlocks();
        } else if (byte(pos) == 0x2C) {
            const unsigned packed = byte(pos + 9);
            // The image descriptor is 10 bytes, then comes an optional local colour table and one
            // byte for the minimum code size; the pixel data follows as sub-blocks.
            pos += 10 + ((packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u) + 1;
            skipSubBlocks();
        } else {
            ADD_FAILURE() << "unexpected block " << byte(pos) << " at " << pos;
            break;
        }
    }
    return delays;
}

Frame solid(int w, int h, std::uint32_t c) { return Frame(static_cast<std::size_t>(w * h), c); }

// Three equal pictures in a row merge into one frame of 1 + 1 + 1 = 3 hundredths, so six calls
// give four frames. The last picture equals the first but not its neighbour, and so needs a frame
// of its own.
TEST(GifWriterTest, FramesReadBackExactlyWithMergedDelays) {
    TempDir dir;
    const int w = 37, h = 11;
    const std::uint32_t off = 0xFF404040, red = 0xFFFF0000, green = 0xFF00FF00, black = 0xFF000000;
    std::vector<Frame> shown;
    Frame a = solid(w, h, off);
    for (int x = 3; x < 9; ++x) a[static_cast<std::size_t>(2 * w + x)] = red;
    Frame b = a;
    b[static_cast<std::size_t>(10 * w + 36)] = green;  // one pixel in the far corner
    Frame c = solid(w, h, black);                      // a colour outside the seeded table
    c[0] = 0xFF123456;

    GifWriter gif;
    const std::vector<std::uint32_t> seed{off, red};
    ASSERT_TRUE(gif.open(dir / "a.gif", w, h, seed));
    ASSERT_TRUE(gif.addFrame(a, 1));
    ASSERT_TRUE(gif.addFrame(a, 1));  // same picture: one frame of 20 ms
    ASSERT_TRUE(gif.addFrame(a, 1));
    ASSERT_TRUE(gif.addFrame(b, 1));
    ASSERT_TRUE(gif.addFrame(c, 2));
    ASSERT_TRUE(gif.addFrame(a, 1));
    ASSERT_TRUE(gif.finish()) << gif.error();
    EXPECT_EQ(gif.framesWritten(), 4);

    const auto frames = readGif(dir / "a.gif", w, h);
    ASSERT_EQ(frames.size(), 4u);
    const std::vector<const Frame*> want{&a, &b, &c, &a};
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].pixels, *want[i]) << "frame " << i;
    EXPECT_EQ(frames[0].delayMs, 30);
    EXPECT_EQ(frames[2].delayMs, 20);
    EXPECT_EQ(storedDelays(dir / "a.gif"), (std::vector<int>{3, 1, 2, 1}));
}

TEST(GifWriterTest, LongNoisyFramesSurviveTheCodeTableResets) {
    // Enough varied pixels that the LZW table fills and restarts many times,
    // with code widths 9 to 12 and the full 256-colour table.
    TempDir dir;
    const int w = 301, h = 157;
    // The fixed seed makes the noise the same in every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<std::uint32_t> palette;
    // The multiplier is odd, so its products stay distinct modulo 2^24 and the palette holds 256
    // different colours.
    for (std::uint32_t i = 0; i < 256; ++i) palette.push_back(0xFF000000u | (i * 0x010307u & 0xFFFFFFu));
    std::vector<Frame> frames;
    for (int f = 0; f < 3; ++f) {
        Frame px(static_cast<std::size_t>(w * h));
        // Of every 291 pixels the first 97 come in runs of 13 equal ones (pixels 26 to 38 take
        // palette[2]); the rest is noise, drawn in the third frame from four colours only.
        for (std::size_t i = 0; i < px.size(); ++i) {
            // Runs and noise mixed, so both long and short strings occur.
            px[i] = (i / 97) % 3 == 0 ? palette[(i / 13) % 256] : palette[rng() % (f == 2 ? 4 : 256)];
        }
        frames.push_back(std::move(px));
    }
    GifWriter gif;
    ASSERT_TRUE(gif.open(dir / "noise.gif", w, h, palette));
    for (const Frame& f : frames) ASSERT_TRUE(gif.addFrame(f, 5));
    ASSERT_TRUE(gif.finish()) << gif.error();

    const auto read = readGif(dir / "noise.gif", w, h);
    ASSERT_EQ(read.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(read[i].pixels, frames[i]) << "frame " << i;
}

// The 18 bits fill three bytes: the top bit of 256 is bit 0 of the second byte, the low bit of 257
// is bit 1 beside it (0x03), and the top bit of 257 is bit 1 of the third (0x02).
TEST(GifWriterTest, TheCodeStreamOfAnEmptyImageIsClearAndEnd) {
    // Clear (256) and end (257), nine bits each, least significant bit first.
    EXPECT_EQ(gifLzwEncode({}), (std::vector<std::uint8_t>{0x00, 0x03, 0x02}));
}

TEST(GifWriterTest, FileRecognisesTheResult) {
    TempDir dir;
    GifWriter gif;
    ASSERT_TRUE(gif.open(dir / "f.gif", 8, 4));
    ASSERT_TRUE(gif.addFrame(solid(8, 4, 0xFFFF0000), 1));
    ASSERT_TRUE(gif.finish());
    const std::string command = "file -b '" + (dir / "f.gif").string() + "'";
    // popen runs the command through a shell, hence the quotes around the path; the deleter closes
    // the pipe on an early return too.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    char buffer[256] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe.get());
    const std::string answer(buffer, n);
    EXPECT_NE(answer.find("GIF image data, version 89a, 8 x 4"), std::string::npos) << answer;
}

TEST(GifWriterTest, RefusesWhatItCannotWrite) {
    TempDir dir;
    GifWriter tooBig;
    // GIF stores its width in 16 bits, so 65535 is the largest possible.
    EXPECT_FALSE(tooBig.open(dir / "x.gif", 70000, 10));
    EXPECT_FALSE(tooBig.error().empty());

    GifWriter noFolder;
    EXPECT_FALSE(noFolder.open(dir / "missing" / "x.gif", 4, 4));
    EXPECT_NE(noFolder.error().find("missing"), std::string::npos);

    GifWriter wrongSize;
    ASSERT_TRUE(wrongSize.open(dir / "w.gif", 4, 4));
    // 12 pixels are offered for a 4 x 4 picture of 16.
    EXPECT_FALSE(wrongSize.addFrame(solid(3, 4, 0xFF000000), 1));

    GifWriter colourful;
    ASSERT_TRUE(colourful.open(dir / "c.gif", 300, 1));
    Frame many(300);
    for (std::uint32_t i = 0; i < 300; ++i) many[i] = 0xFF000000u | i;
    ASSERT_TRUE(colourful.addFrame(many, 1));  // kept until its delay is known
    EXPECT_FALSE(colourful.finish());
    EXPECT_NE(colourful.error().find("256"), std::string::npos);

    // With no frame added, finish has nothing to write and must report failure.
    GifWriter empty;
    ASSERT_TRUE(empty.open(dir / "e.gif", 4, 4));
    EXPECT_FALSE(empty.finish());
}

}  // namespace
}  // namespace vexil::sim
