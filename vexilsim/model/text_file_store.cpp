/*
 * Keeps the files in sixteen vectors picked by the label's high bits, so walking the array and
 * then each vector gives play order without sorting. Storing and lookup search one group from its
 * front. The pointers handed out lead into these vectors, so a later put or clear can leave them
 * dangling.
 */
#include "vexilsim/model/text_file_store.h"

#include <algorithm>

namespace vexil::sim {

namespace {
// Shifting an 8-bit label by four leaves 0 to 15, which stays within groups_; 0x41 lands in group
// 4.
std::size_t groupOf(std::uint8_t label) { return label >> 4; }
}  // namespace

void TextFileStore::put(StoredText file) {
    auto& group = groups_[groupOf(file.label)];
    auto it = std::find_if(group.begin(), group.end(), [&](const StoredText& t) { return t.label == file.label; });
    if (it != group.end()) {
        *it = std::move(file);
    } else {
        group.insert(group.begin(), std::move(file));
    }
}

const StoredText* TextFileStore::find(std::uint8_t label) const {
    const auto& group = groups_[groupOf(label)];
    auto it = std::find_if(group.begin(), group.end(), [&](const StoredText& t) { return t.label == label; });
    return it == group.end() ? nullptr : &*it;
}

const StoredText* TextFileStore::first() const {
    for (const auto& group : groups_)
        if (!group.empty()) return &group.front();
    return nullptr;
}

std::vector<std::uint8_t> TextFileStore::labels() const {
    std::vector<std::uint8_t> out;
    forEach([&](const StoredText& t) { out.push_back(t.label); });
    return out;
}

bool TextFileStore::empty() const { return first() == nullptr; }

void TextFileStore::clear() {
    for (auto& group : groups_) group.clear();
}

}  // namespace vexil::sim
