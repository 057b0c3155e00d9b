/*
 * Turns the control's properties into a flat little-endian byte string and back. Saving writes the
 * fields in a fixed, hand-written sequence, while loading walks kPropertyMap and checks each type
 * tag against it, so the two must agree on order and types. Loaded values go through the control's
 * setters one at a time, and the first failure ends the load with the earlier values already
 * applied.
 */
#include "vexilstr/control/property_stream.h"

#include <bit>
#include <optional>

#include "vexilstr/control/control_texts.h"

namespace vexil::str {

namespace {

// These must equal the type numbers in kPropertyMap, since the loader compares the tag it reads
// with the map's entry.
constexpr std::uint16_t kBool = 11, kI2 = 2, kI4 = 3, kR4 = 4, kBstr = 8;
constexpr std::uint32_t kNullString = 0xFFFFFFFFu;

// Low byte first, whatever the host's byte order: 0x0100 becomes 00 01.
void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// The count is in UTF-16 units, not bytes: "AB" becomes 08 00, 02 00 00 00, 41 00 42 00. A null
// string has only the marker and no units, which keeps it distinct from an empty string with count
// 0.
void putString(std::string& out, const std::optional<std::u16string>& s) {
    put16(out, kBstr);
    if (!s) {
        put32(out, kNullString);
        return;
    }
    put32(out, static_cast<std::uint32_t>(s->size()));
    for (char16_t c : *s) put16(out, static_cast<std::uint16_t>(c));
}
void putShort(std::string& out, std::uint16_t tag, std::int16_t v) {
    put16(out, tag);
    put16(out, static_cast<std::uint16_t>(v));
}

// Reads forward only and keeps a reference to the caller's ByteReader, so it must not outlive it.
// On a short read the output variable is left as it was.
class Reader {
public:
    explicit Reader(const ByteReader& read) : read_(read) {}
    bool u16(std::uint16_t& v) {
        unsigned char b[2];
        if (!read_(b, 2)) return false;
        v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool u32(std::uint32_t& v) {
        unsigned char b[4];
        if (!read_(b, 4)) return false;
        // Each byte is widened to 32 unsigned bits before the shift; a plain byte would be
        // promoted to signed int, and a top byte of 0x80 or more would then reach the sign bit.
        v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
            (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        return true;
    }

private:
    const ByteReader& read_;
};

}  // namespace

// The calls follow kPropertyMap entry by entry. Moving one, or changing its tag, makes
// loadProperties answer BadFormat or hand a value to the wrong setter.
std::string saveProperties(const StringUpdateControl& c) {
    std::string out;
    put16(out, kPersistVersion);
    put32(out, static_cast<std::uint32_t>(kExtentHimetric));
    put32(out, static_cast<std::uint32_t>(kExtentHimetric));
    putShort(out, kBool, c.Enabled() ? -1 : 0);
    putShort(out, kI2, c.SignAddress());
    putShort(out, kI2, c.ConnectMode());
    putString(out, c.NetworkAddress());
    putShort(out, kI2, c.NetworkPort());
    putString(out, std::u16string(c.SerialComPort().begin(), c.SerialComPort().end()));
    put16(out, kI4);
    put32(out, static_cast<std::uint32_t>(c.SerialBaudRate()));
    putString(out, std::u16string(c.SerialParity().begin(), c.SerialParity().end()));
    putShort(out, kI2, c.SerialDataBits());
    put16(out, kR4);
    // The float's bits are stored unchanged, so 1.5 (0x3FC00000) is written as 00 00 C0 3F and
    // comes back exactly, as the stop-bit table's equality test needs.
    put32(out, std::bit_cast<std::uint32_t>(c.SerialStopBits()));
    return out;
}

LoadOutcome loadProperties(StringUpdateControl& c, const ByteReader& read) {
    Reader in(read);
    std::uint16_t version = 0;
    std::uint32_t cx = 0, cy = 0;
    // The whole header is read before the version is judged, so a source that ends within it gives
    // ShortRead even when its version word is wrong.
    if (!in.u16(version) || !in.u32(cx) || !in.u32(cy)) return {LoadStatus::ShortRead, {}};
    if (version != kPersistVersion) return {LoadStatus::BadFormat, {}};

    // Skips the two extent entries, which carry no tag and were read with the header.
    for (const PropertyMapEntry& entry : std::span(kPropertyMap).subspan(2)) {
        std::uint16_t tag = 0;
        if (!in.u16(tag)) return {LoadStatus::ShortRead, {}};
        if (tag != entry.type) return {LoadStatus::BadFormat, {}};
        Result r;
        if (tag == kBstr) {
            std::uint32_t count = 0;
            if (!in.u32(count)) return {LoadStatus::ShortRead, {}};
            std::optional<std::u16string> s;
            if (count != kNullString) {
                s.emplace();
                // The string grows as units arrive, with no reservation from the stored count, so
                // a count larger than the data ends in ShortRead when the source runs out.
                for (std::uint32_t i = 0; i < count; ++i) {
                    std::uint16_t unit = 0;
                    if (!in.u16(unit)) return {LoadStatus::ShortRead, {}};
                    s->push_back(static_cast<char16_t>(unit));
                }
            }
            // The view borrows from `s`, which lives until the setter has returned. Null is passed
            // on as null: it clears the network address, but the port name and parity setters
            // answer it with an error.
            const std::optional<std::u16string_view> view = s ? std::optional<std::u16string_view>(*s) : std::nullopt;
            switch (entry.dispid) {
            case dispid::kNetworkAddress: r = c.setNetworkAddress(view); break;
            case dispid::kSerialComPort: r = c.setSerialComPort(view); break;
            case dispid::kSerialParity: r = c.setSerialParity(view); break;
            default: return {LoadStatus::BadFormat, {}};
            }
        } else if (tag == kI4 || tag == kR4) {
            // The map has one 4-byte integer and one float property, so the tag alone picks the
            // setter. A second of either type would need a choice by dispid, as in the other
            // branches.
            std::uint32_t v = 0;
            if (!in.u32(v)) return {LoadStatus::ShortRead, {}};
            if (tag == kI4) r = c.setSerialBaudRate(static_cast<std::int32_t>(v));
            else r = c.setSerialStopBits(std::bit_cast<float>(v));
        } else {
            std::uint16_t raw = 0;
            if (!in.u16(raw)) return {LoadStatus::ShortRead, {}};
            const auto v = static_cast<std::int16_t>(raw);
            switch (entry.dispid) {
            case dispid::kEnabled: r = c.setEnabled(v != 0); break;
            case dispid::kSignAddress: r = c.setSignAddress(v); break;
            case dispid::kConnectMode: r = c.setConnectMode(v); break;
            case dispid::kNetworkPort: r = c.setNetworkPort(v); break;
            case dispid::kSerialDataBits: r = c.setSerialDataBits(v); break;
            default: return {LoadStatus::BadFormat, {}};
            }
        }
        // A sink that refuses the edit of Enabled leaves it as it is; that is no failure of the load.
        if (!r.ok() && r.status != Status::Refused) return {LoadStatus::Refused, r};
    }
    // Comes last because setters mark the control dirty as they store. An early return skips it
    // and leaves the flag as the setters left it.
    c.setDirty(false);
    return {};
}

}  // namespace vexil::str
