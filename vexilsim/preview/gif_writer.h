// GifWriter: an animated GIF89a file written frame by frame, for previews of
// the simulated sign.
//
// Frames come in as 32-bit pixels (0xFFRRGGBB, rows top to bottom, no
// padding), the layout of the renderer's ScreenCopy. GIF stores palette
// indices, so each frame is mapped onto a colour table of at most 256
// colours: the file's global table (the colours given to open(), then those
// of the first frame), or a local table of the frame's own when it brings
// colours the global table lacks. Only the rectangle that changed since the
// frame before is stored (disposal "leave in place"), and a frame that looks
// exactly like the one before only lengthens that one's delay, so a page on
// hold costs next to nothing. The file loops forever.
//
// The writer owns its output stream. Every member returns false once
// something failed, with the reason in error(): the file cannot be written,
// the size is out of range, or a frame holds more than 256 colours.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace vexil::sim {

/// GIF delays are counted in hundredths of a second.
inline constexpr int kGifMaxDelay = 65535;
inline constexpr int kGifMaxColours = 256;

class GifWriter {
public:
    GifWriter() = default;
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    /// Creates (or truncates) `file` for an animation of width x height
    /// pixels (1 to 65535 each). `globalColours` (0xFFRRGGBB; duplicates
    /// are dropped, at most 256 kept) open the global table, so frames that
    /// use only them need no table of their own. False when the file cannot
    /// be created or the size is out of range.
    bool open(const std::filesystem::path& file, int width, int height,
              std::span<const std::uint32_t> globalColours = {});

    /// Adds one frame shown for `delayCs` hundredths of a second (clamped to
    /// 1 .. kGifMaxDelay). `pixels` holds width x height pixels. False when
    /// the writer is not open, the pixel count is wrong, the frame needs
    /// more than 256 colours, or a write failed.
    bool addFrame(std::span<const std::uint32_t> pixels, int delayCs);

    /// Writes the last frame and the trailer and closes the file. False
    /// when no frame was added or a write failed.
    bool finish();

    const std::string& error() const { return error_; }
    /// Image blocks written so far (frames merged into one count once).
    int framesWritten() const { return framesWritten_; }

private:
    struct Frame {
        std::vector<std::uint32_t> pixels;
        int delay = 0;
    };
    bool fail(std::string message);
    bool writeFrame(const Frame& frame, const Frame* previous);
    bool writeHeader(const Frame& first);

    std::ofstream out_;
    std::filesystem::path path_;
    int width_ = 0;
    int height_ = 0;
    bool open_ = false;
    bool headerWritten_ = false;
    std::vector<std::uint32_t> global_;  ///< the global table's colours, in index order
    Frame shown_;                        ///< the frame last written to the file
    Frame pending_;                      ///< the frame whose delay may still grow
    bool havePending_ = false;
    bool haveShown_ = false;
    int framesWritten_ = 0;
    std::string error_;
};

/// The GIF LZW code stream of `indices` (each below 256) at a minimum code
/// size of 8 bits, packed into bytes least significant bit first, without
/// the sub-block framing.
std::vector<std::uint8_t> gifLzwEncode(std::span<const std::uint8_t> indices);

}  // namespace vexil::sim
