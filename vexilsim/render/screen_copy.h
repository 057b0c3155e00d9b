// ScreenCopy: a PresentTarget that keeps a 32-bit RGB copy (0xFFRRGGBB per
// pixel, rows of width() pixels, no padding) of everything presented to it,
// each part in the colour table it came with. This is what the window shows
// and what the preview program writes to PNG and GIF files.
//
// Thread-safe: present() runs on the renderer's thread, the readers on any
// other; one mutex guards the pixels and is held only while copying. The
// change callback runs on the presenting thread after the lock is
// released; it must not wait for the window's thread (a queued update is
// the right thing to do there).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "vexilsim/render/frame_buffer.h"

namespace vexil::sim {

class ScreenCopy final : public PresentTarget {
public:
    /// An all-black copy of a width x height screen image (sizes below 0
    /// count as 0); FrameBuffer::screen() gives the sizes.
    ScreenCopy(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    /// Called with the changed rectangle (pixels) after every present.
    void setChangedCallback(std::function<void(const DotRect&)> callback);

    void present(const ScreenImage& screen, const DotRect& area, const ColourTable& colours) override;

    /// A copy of all pixels.
    std::vector<Rgb32> pixels() const;
    /// The pixel at (x, y); 0 outside.
    Rgb32 pixel(int x, int y) const;
    /// Calls `reader(pixels, width, height)` with the pixels under the lock
    /// (for painting without a copy). `reader` must not call back into this
    /// object.
    void read(const std::function<void(const Rgb32* pixels, int width, int height)>& reader) const;
    /// Presents seen so far.
    std::uint64_t presentCount() const;

private:
    int width_;
    int height_;
    mutable std::mutex lock_;
    std::vector<Rgb32> pixels_;
    std::uint64_t presents_ = 0;
    std::function<void(const DotRect&)> changed_;
};

}  // namespace vexil::sim
