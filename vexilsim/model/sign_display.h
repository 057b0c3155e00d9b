// SignDisplay: the simulated sign's memory (text files, string files,
// pictures, picture names, the flashing-picture list) and the compilation of
// received packets into the CommandStreams that the renderer plays, for the
// current DisplayConfig.
//
// Threads and locks. The modifying members (parsePayload, clearAll,
// takeStores and rebuild, which also switches the config) are called by one
// thread at a time: the window's thread, or a worker reading a large
// payload while the window's thread calls none of them. The renderer's thread calls
// only the members marked "any thread". Two std::mutex locks guard what
// both threads see:
//   - the string lock guards the string-file store; a new string file is
//     compiled outside it, swapped in under it, and the old one is freed
//     after it is released;
//   - the store lock guards the text-file and picture stores in the same
//     way.
// Streams and pictures are handed out as shared_ptr snapshots, so a file
// replaced while the renderer plays it stays alive until the renderer lets
// go. The locks are held only for a swap or a lookup, never while compiling
// and never while calling out; no member holds both at once.
//
// The pause handshake of a replace (code 586: the window asks the renderer
// to pause, then clearAll() + parsePayload(), then resume) belongs to the
// window and the renderer: these members are safe without it, but only the
// pause makes the renderer start again from the new first text file.
//
// Nothing in a payload is reported: unknown commands and codes are skipped,
// calls of labels that are not stored give nothing, and a text without its
// end runs to the end of the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vexilsim/model/command_stream.h"
#include "vexilsim/model/display_config.h"
#include "vexilsim/model/picture_directory.h"
#include "vexilsim/model/sign_picture.h"
#include "vexilsim/model/text_file_store.h"

namespace vexil::sim {

/// A string file is inserted as at most this many words before its end word.
inline constexpr std::size_t kMaxInsertedStringWords = 125;
/// All stored pictures together hold at most this many bytes of dots; a
/// picture that would go beyond is not stored.
inline constexpr std::size_t kMaxPictureStoreBytes = std::size_t{256} << 20;

class SignDisplay {
public:
    explicit SignDisplay(DisplayConfig config = defaultDisplayConfig());
    SignDisplay(const SignDisplay&) = delete;
    SignDisplay& operator=(const SignDisplay&) = delete;

    // --- window thread ---------------------------------------------------

    const DisplayConfig& config() const { return config_; }

    /// Reads every command of `payload` (bytes in any notation, any length)
    /// into the stores: 'A' text files, 'G' string files, 'I' and 'M'
    /// pictures; everything else is passed over. This is code 842 (add) and
    /// the second half of code 586 (replace).
    void parsePayload(std::string_view payload);
    /// The same for a payload this display may keep: a text that is most of
    /// it is compiled from it where it lies rather than from a copy.
    void parsePayload(std::shared_ptr<const std::string> payload);

    /// Frees every text file, string file and picture and forgets all
    /// picture names and the flashing list (the first half of code 586).
    void clearAll();

    /// Takes every text file, string file, picture, picture name and the
    /// flashing list of `staged` in place of this display's own (each store
    /// swapped under its lock), as clearAll() and then reading the payload
    /// `staged` read would. `staged` must have the same config; it is left
    /// empty.
    void takeStores(SignDisplay& staged);

    /// Switches to `config` and compiles every stored text file and string
    /// file again from its stored bytes, text files first, each store in
    /// its order, so the new display's capabilities apply. Text files keep
    /// their play order; pictures and names are kept.
    void rebuild(DisplayConfig config);

    // --- any thread --------------------------------------------------------

    /// What the renderer plays: the first text file in play order, or, with
    /// none stored, builtInStream(). Never null.
    std::shared_ptr<const CommandStream> firstTextFile() const;

    /// The picture of `id` (0-255 labels, from 256 names); nullptr when none
    /// is stored.
    std::shared_ptr<const SignPicture> picture(std::uint16_t id) const;

    /// The string file of `label` as the renderer inserts it, copied under
    /// the string lock: its first kMaxInsertedStringWords words at most,
    /// then the string-end word. Empty when no such string is stored.
    std::vector<StreamWord> stringForInsertion(std::uint8_t label) const;

    /// The stream played when no text file is stored: a mode word of 0 and
    /// the text end.
    static std::shared_ptr<const CommandStream> builtInStream();

    // --- inspection (window thread) ----------------------------------------

    /// Labels of the stored text files in play order.
    std::vector<std::uint8_t> textLabels() const;
    std::shared_ptr<const CommandStream> textFile(std::uint8_t label) const;
    /// The whole stored string stream (with its end word); nullptr when none.
    std::shared_ptr<const CommandStream> stringFile(std::uint8_t label) const;
    const PictureDirectory& pictureDirectory() const { return directory_; }
    std::size_t pictureStoreBytes() const;

private:
    class Reader;  // the packet visitor

    void storeText(std::uint8_t label, TextSource source);
    void storeString(std::uint8_t label, TextSource source);
    void storePicture(std::uint16_t id, std::shared_ptr<const SignPicture> pic);
    std::shared_ptr<const CommandStream> compile(const TextSource& source, StreamOp endOp);

    DisplayConfig config_;
    PictureDirectory directory_;  // window thread only

    mutable std::mutex storeLock_;  // guards texts_, pictures_, pictureBytes_
    TextFileStore texts_;
    std::unordered_map<std::uint16_t, std::shared_ptr<const SignPicture>> pictures_;
    std::size_t pictureBytes_ = 0;

    mutable std::mutex stringLock_;  // guards strings_
    std::map<std::uint8_t, StoredText> strings_;
};

}  // namespace vexil::sim
