#include "vexilsim/preview/gif_writer.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace vexil::sim {

namespace {

constexpr int kMinCodeSize = 8;
constexpr unsigned kClearCode = 1u << kMinCodeSize;  // 256
constexpr unsigned kEndCode = kClearCode + 1;        // 257
constexpr unsigned kFirstFreeCode = kClearCode + 2;  // 258
constexpr int kMaxCodeBits = 12;
// The table is reset before code 4095 would be made, as common decoders expect.
constexpr unsigned kLastTableCode = (1u << kMaxCodeBits) - 1;

// Open-addressing map from (prefix code, next index) to the code of that
// string; 8192 slots for at most 4096 codes keeps the probes short.
class CodeTable {
public:
    CodeTable() { clear(); }
    void clear() { std::fill(keys_.begin(), keys_.end(), kEmpty); }
    /// The code of the string, or -1.
    int find(std::uint32_t key) const {
        for (std::size_t i = slot(key);; i = (i + 1) & kMask) {
            if (keys_[i] == kEmpty) return -1;
            if (keys_[i] == key) return codes_[i];
        }
    }
    void insert(std::uint32_t key, int code) {
        std::size_t i = slot(key);
        while (keys_[i] != kEmpty) i = (i + 1) & kMask;
        keys_[i] = key;
        codes_[i] = static_cast<std::uint16_t>(code);
    }

private:
    static constexpr std::size_t kSlots = 8192;
    static constexpr std::size_t kMask = kSlots - 1;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    static std::size_t slot(std::uint32_t key) { return (key * 2654435761u >> 19) & kMask; }
    std::array<std::uint32_t, kSlots> keys_{};
    std::array<std::uint16_t, kSlots> codes_{};
};

class BitPacker {
public:
    explicit BitPacker(std::vector<std::uint8_t>& out) : out_(out) {}
    void put(unsigned code, int bits) {
        acc_ |= static_cast<std::uint32_t>(code) << count_;
        count_ += bits;
        while (count_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    void flush() {
        if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
        acc_ = 0;
        count_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint32_t acc_ = 0;
    int count_ = 0;
};

void putU16(std::ofstream& out, int v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    out.write(b, 2);
}

void putByte(std::ofstream& out, int v) { out.put(static_cast<char>(v & 0xFF)); }

}  // namespace

std::vector<std::uint8_t> gifLzwEncode(std::span<const std::uint8_t> indices) {
    std::vector<std::uint8_t> out;
    BitPacker bits(out);
    CodeTable table;
    int width = kMinCodeSize + 1;
    unsigned next = kFirstFreeCode;
    bits.put(kClearCode, width);
    if (indices.empty()) {
        bits.put(kEndCode, width);
        bits.flush();
        return out;
    }
    // Emits a code, then widens the codes once the decoder's table (which
    // runs one entry behind ours) will have outgrown the current width.
    auto emit = [&](unsigned code) {
        bits.put(code, width);
        if (next >= (1u << width) && width < kMaxCodeBits) ++width;
    };
    unsigned prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const unsigned c = indices[i];
        const std::uint32_t key = (prefix << 8) | c;
        const int found = table.find(key);
        if (found >= 0) {
            prefix = static_cast<unsigned>(found);
            continue;
        }
        emit(prefix);
        if (next >= kLastTableCode) {
            bits.put(kClearCode, width);
            table.clear();
            next = kFirstFreeCode;
            width = kMinCodeSize + 1;
        } else {
            table.insert(key, static_cast<int>(next++));
        }
        prefix = c;
    }
    emit(prefix);
    bits.put(kEndCode, width);
    bits.flush();
    return out;
}

bool GifWriter::fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    open_ = false;
    return false;
}

bool GifWriter::open(const std::filesystem::path& file, int width, int height,
                     std::span<const std::uint32_t> globalColours) {
    if (width < 1 || width > 65535 || height < 1 || height > 65535) return fail("image size out of range for GIF");
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) return fail("cannot create " + file.string());
    path_ = file;
    width_ = width;
    height_ = height;
    for (std::uint32_t c : globalColours) {
        if (global_.size() >= static_cast<std::size_t>(kGifMaxColours)) break;
        if (std::find(global_.begin(), global_.end(), c) == global_.end()) global_.push_back(c);
    }
    open_ = true;
    return true;
}

namespace {

void putTable(std::ofstream& out, const std::vector<std::uint32_t>& colours) {
    for (int i = 0; i < kGifMaxColours; ++i) {
        const std::uint32_t c = i < static_cast<int>(colours.size()) ? colours[static_cast<std::size_t>(i)] : 0;
        putByte(out, static_cast<int>((c >> 16) & 0xFF));
        putByte(out, static_cast<int>((c >> 8) & 0xFF));
        putByte(out, static_cast<int>(c & 0xFF));
    }
}

// Maps colours to table indices; remembers the last colour, as neighbouring
// pixels mostly share it.
class ColourIndex {
public:
    explicit ColourIndex(const std::vector<std::uint32_t>& table) {
        for (std::size_t i = 0; i < table.size(); ++i) map_.emplace(table[i], static_cast<std::uint8_t>(i));
    }
    /// The index of `c`, or -1 when the table lacks it.
    int find(std::uint32_t c) {
        if (haveLast_ && c == last_) return lastIndex_;
        const auto it = map_.find(c);
        if (it == map_.end()) return -1;
        last_ = c;
        lastIndex_ = it->second;
        haveLast_ = true;
        return lastIndex_;
    }

private:
    std::unordered_map<std::uint32_t, std::uint8_t> map_;
    std::uint32_t last_ = 0;
    int lastIndex_ = 0;
    bool haveLast_ = false;
};

/// A rectangle of the image, edges included.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

/// The rectangle of `pixels` that differs from `previous` (the whole image
/// without one). A frame that changes nothing still needs one pixel to
/// carry its delay.
PixelRect changedRect(const std::vector<std::uint32_t>& pixels, const std::vector<std::uint32_t>* previous, int width,
                      int height) {
    if (!previous) return {0, 0, width - 1, height - 1};
    PixelRect r{width, height, -1, -1};
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = row + static_cast<std::size_t>(x);
            if (pixels[i] == (*previous)[i]) continue;
            r.left = std::min(r.left, x);
            r.right = std::max(r.right, x);
            r.top = std::min(r.top, y);
            r.bottom = std::max(r.bottom, y);
        }
    }
    if (r.right < 0) r = {0, 0, 0, 0};
    return r;
}

/// The row of the image that starts `y` rows down.
const std::uint32_t* rowOf(const std::vector<std::uint32_t>& pixels, int width, int y) {
    return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

/// The rectangle's pixels as indices in `table`, row by row; false (and
/// `out` unfinished) at the first colour the table lacks.
bool tableIndices(const std::vector<std::uint32_t>& pixels, int width, const PixelRect& r,
                  const std::vector<std::uint32_t>& table, std::vector<std::uint8_t>& out) {
    ColourIndex index(table);
    for (int y = r.top; y <= r.bottom; ++y) {
        const std::uint32_t* row = rowOf(pixels, width, y);
        for (int x = r.left; x <= r.right; ++x) {
            const int i = index.find(row[x]);
            if (i < 0) return false;
            out.push_back(static_cast<std::uint8_t>(i));
        }
    }
    return true;
}

/// The rectangle's pixels as indices in a table of its own colours, made
/// in `local` in the order they come; false when it needs more than 256.
bool localIndices(const std::vector<std::uint32_t>& pixels, int width, const PixelRect& r,
                  std::vector<std::uint32_t>& local, std::vector<std::uint8_t>& out) {
    std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
    for (int y = r.top; y <= r.bottom; ++y) {
        const std::uint32_t* row = rowOf(pixels, width, y);
        for (int x = r.left; x <= r.right; ++x) {
            auto it = indexOf.find(row[x]);
            if (it == indexOf.end()) {
                if (local.size() >= static_cast<std::size_t>(kGifMaxColours)) return false;
                it = indexOf.emplace(row[x], static_cast<std::uint8_t>(local.size())).first;
                local.push_back(row[x]);
            }
            out.push_back(it->second);
        }
    }
    return true;
}

/// One image: the graphic control extension (leave the frame in place, no
/// transparency, `delay`), the image descriptor with the local table when
/// there is one, and the LZW data of `indices` in sub-blocks.
void putImage(std::ofstream& out, int delay, const PixelRect& r, const std::vector<std::uint32_t>& local,
              const std::vector<std::uint8_t>& indices) {
    putByte(out, 0x21);
    putByte(out, 0xF9);
    putByte(out, 4);
    putByte(out, 1 << 2);
    putU16(out, delay);
    putByte(out, 0);
    putByte(out, 0);
    putByte(out, 0x2C);
    putU16(out, r.left);
    putU16(out, r.top);
    putU16(out, r.width());
    putU16(out, r.height());
    putByte(out, local.empty() ? 0x00 : 0x87);
    if (!local.empty()) putTable(out, local);
    putByte(out, kMinCodeSize);
    const std::vector<std::uint8_t> data = gifLzwEncode(indices);
    for (std::size_t pos = 0; pos < data.size(); pos += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - pos);
        putByte(out, static_cast<int>(n));
        out.write(reinterpret_cast<const char*>(data.data() + pos), static_cast<std::streamsize>(n));
    }
    putByte(out, 0);
}

}  // namespace

bool GifWriter::writeHeader(const Frame& first) {
    // The first frame's colours join the global table while there is room.
    for (std::uint32_t c : first.pixels) {
        if (global_.size() >= static_cast<std::size_t>(kGifMaxColours)) break;
        if (std::find(global_.begin(), global_.end(), c) == global_.end()) global_.push_back(c);
    }
    if (global_.empty()) global_.push_back(0xFF000000u);
    out_.write("GIF89a", 6);
    putU16(out_, width_);
    putU16(out_, height_);
    putByte(out_, 0xF7);  // global table of 256 entries, 8 bits of colour resolution
    putByte(out_, 0);     // background index
    putByte(out_, 0);     // no aspect ratio
    putTable(out_, global_);
    // Application extension: loop forever.
    static constexpr unsigned char kLoop[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                              'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    out_.write(reinterpret_cast<const char*>(kLoop), sizeof kLoop);
    headerWritten_ = true;
    return static_cast<bool>(out_) || fail("cannot write " + path_.string());
}

bool GifWriter::writeFrame(const Frame& frame, const Frame* previous) {
    if (!headerWritten_ && !writeHeader(frame)) return false;
    const PixelRect r = changedRect(frame.pixels, previous ? &previous->pixels : nullptr, width_, height_);
    // Indices in the global table, or else in a local table of the
    // rectangle's own colours.
    std::vector<std::uint8_t> indices;
    indices.reserve(static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height()));
    std::vector<std::uint32_t> local;
    if (!tableIndices(frame.pixels, width_, r, global_, indices)) {
        indices.clear();
        if (!localIndices(frame.pixels, width_, r, local, indices)) return fail("a frame has more than 256 colours");
    }
    putImage(out_, frame.delay, r, local, indices);
    if (!out_) return fail("cannot write " + path_.string());
    ++framesWritten_;
    return true;
}

bool GifWriter::addFrame(std::span<const std::uint32_t> pixels, int delayCs) {
    if (!open_) return fail("the GIF file is not open");
    const std::size_t expected = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    if (pixels.size() != expected) return fail("a frame has the wrong number of pixels");
    delayCs = std::clamp(delayCs, 1, kGifMaxDelay);
    if (havePending_ && pending_.delay + delayCs <= kGifMaxDelay &&
        std::equal(pixels.begin(), pixels.end(), pending_.pixels.begin())) {
        pending_.delay += delayCs;
        return true;
    }
    if (havePending_) {
        if (!writeFrame(pending_, haveShown_ ? &shown_ : nullptr)) return false;
        std::swap(shown_, pending_);
        haveShown_ = true;
    }
    pending_.pixels.assign(pixels.begin(), pixels.end());
    pending_.delay = delayCs;
    havePending_ = true;
    return true;
}

bool GifWriter::finish() {
    if (!open_) return fail("the GIF file is not open");
    if (!havePending_) return fail("no frames to write");
    if (!writeFrame(pending_, haveShown_ ? &shown_ : nullptr)) return false;
    havePending_ = false;
    putByte(out_, 0x3B);
    out_.close();
    open_ = false;
    if (!out_) return fail("cannot write " + path_.string());
    return true;
}

}  // namespace vexil::sim
