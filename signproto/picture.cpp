/*
 * Decodes a stream of pixel bytes into rows of colour values, bounded by the dimensions declared
 * ahead of it. readPicture() takes each byte as a row end, a run or a single dot and passes it to
 * a RowBuilder, which clips to the declared size and stores a row once it ends.
 */
#include "signproto/picture.h"

#include <cstddef>

#include "signproto/control.h"

namespace vexil::signproto {
namespace {

// Collects dots within the declared size; anything beyond is dropped.
class RowBuilder {
public:
    explicit RowBuilder(Picture& p) : pic_(p) {}

    void dots(std::uint8_t colour, std::size_t count) {
        if (pic_.rows.size() >= static_cast<std::size_t>(pic_.height)) return;
        // Cannot wrap, as row_ never grows past the width. With width 3 and two dots held, a run
        // of five adds one.
        const std::size_t room = static_cast<std::size_t>(pic_.width) - row_.size();
        row_.insert(row_.end(), count < room ? count : room, colour);
    }
    void endRow() {
        if (pic_.rows.size() < static_cast<std::size_t>(pic_.height)) pic_.rows.push_back(std::move(row_));
        // Needed after the move as well, which leaves the vector's contents unspecified.
        row_.clear();
    }
    void finish() {
        if (!row_.empty()) endRow();
    }

private:
    Picture& pic_;
    std::vector<std::uint8_t> row_;
};

}  // namespace

Picture readPicture(Decoder& d, int digits) {
    Picture pic;
    const auto height = readHex(d, digits);
    if (!height) return pic;
    const auto width = readHex(d, digits);
    if (!width) return pic;
    pic.height = static_cast<int>(*height);
    pic.width = static_cast<int>(*width);

    RowBuilder rows(pic);
    for (;;) {
        const auto b = d.peek();
        // Only peeked at, so the terminator stays for the caller.
        if (!b || *b <= kEot) break;
        d.next();
        if (*b == kPicRowEnd) {
            rows.endRow();
        } else if (*b == kPicRun) {
            const auto n = readHex(d, 2);
            if (!n) break;
            const auto pixel = d.peek();
            if (!pixel || *pixel <= kEot) break;
            d.next();
            // The digits hold the count less one: "04" gives five dots.
            rows.dots(static_cast<std::uint8_t>(*pixel & 0x0F), *n + 1);
        } else {
            rows.dots(static_cast<std::uint8_t>(*b & 0x0F), 1);
        }
    }
    rows.finish();
    return pic;
}

}  // namespace vexil::signproto
