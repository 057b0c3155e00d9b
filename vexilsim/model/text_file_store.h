// TextFileStore: the text files of the sign's memory in the order the
// renderer plays them, with the bytes each was compiled from.
//
// Order: labels are grouped by their high four bits (label >> 4), groups in
// ascending order; inside a group the label first stored most recently comes
// first. Replacing a file keeps its place. The renderer plays first().
//
// Not thread-safe by itself: SignDisplay guards it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "signproto/notation.h"
#include "vexilsim/model/command_stream.h"

namespace vexil::sim {

/// The bytes a text or string file was compiled from, in the notation
/// received, and where the text lies in them. They are shared with the
/// file's stream (its spans lie in them): a copy of the command from STX to
/// the end of the command, or the whole payload it came in when the command
/// is most of that payload.
struct TextSource {
    std::shared_ptr<const std::string> bytes;
    signproto::Notation notation = signproto::Notation::Raw;
    std::size_t textOffset = 0;  ///< text after the label, within `bytes`
    std::size_t textLength = 0;

    std::string_view text() const {
        return bytes ? std::string_view(*bytes).substr(textOffset, textLength) : std::string_view();
    }
};

/// One stored text or string file. The stream is shared so that a reader on
/// another thread keeps it alive while the file is replaced.
struct StoredText {
    std::uint8_t label = 0;
    std::shared_ptr<const CommandStream> stream;
    TextSource source;
};

class TextFileStore {
public:
    /// Stores `file` under its label: in place of an earlier file of that
    /// label, else first in its group.
    void put(StoredText file);
    const StoredText* find(std::uint8_t label) const;
    /// The file the renderer plays; nullptr when none is stored.
    const StoredText* first() const;
    /// Labels in play order.
    std::vector<std::uint8_t> labels() const;
    bool empty() const;
    void clear();

    /// Calls f(const StoredText&) for each file in play order.
    template <typename F>
    void forEach(F&& f) const {
        for (const auto& group : groups_)
            for (const auto& file : group) f(file);
    }

private:
    static constexpr std::size_t kGroups = 16;
    std::array<std::vector<StoredText>, kGroups> groups_;  // each in play order
};

}  // namespace vexil::sim
