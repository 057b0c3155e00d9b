// PictureDirectory: the picture bookkeeping that texts and pictures share
// while they are parsed: the ids given to nine-byte picture names and the
// list of pictures called while flashing was on.
//
// Ids 0-255 are the labels of pictures sent with 'I'; a nine-byte name gets
// 256 + the number of names known before it, so the first name is 256, the
// next 257, and so on, up to 0xFFFF (the largest id a stream word holds).
// Used from one thread (the window's); holds no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace vexil::sim {

inline constexpr std::uint16_t kFirstNamedPictureId = 256;
inline constexpr std::size_t kPictureNameLength = 9;
/// Names beyond this count get no id (their calls and pictures are dropped).
inline constexpr std::size_t kMaxPictureNames = 0x10000 - kFirstNamedPictureId;

class PictureDirectory {
public:
    /// The id of `name` (compared byte for byte), giving it the next id when
    /// it is new. Nullopt only when kMaxPictureNames names are known.
    std::optional<std::uint16_t> idFor(std::string_view name);
    /// The id of a known name; nullopt for an unknown one (gives no id).
    std::optional<std::uint16_t> find(std::string_view name) const;
    std::size_t nameCount() const { return names_.size(); }

    /// Lists picture `id` as called while flashing was on (once).
    void markFlashing(std::uint16_t id) { flashing_.insert(id); }
    bool isFlashing(std::uint16_t id) const { return flashing_.count(id) != 0; }

    /// Forgets every name and the flashing list.
    void clear();

private:
    std::map<std::string, std::uint16_t, std::less<>> names_;
    std::unordered_set<std::uint16_t> flashing_;
};

}  // namespace vexil::sim
