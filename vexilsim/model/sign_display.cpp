/*
 * Turns received sign packets into stored texts, strings and pictures, and hands them out.
 * parsePayload() runs a Reader over the bytes, which has texts and strings compiled into command
 * streams and pictures stored by id. Sources are kept beside the streams so that rebuild() can
 * compile them again for another display. storeLock_ guards the texts, the pictures and their byte
 * count, stringLock_ the strings; the two are never held together, and compiling happens outside
 * both. Getters return shared pointers or copies, so a result outlives its replacement in the
 * store.
 */
#include "vexilsim/model/sign_display.h"

#include <algorithm>
#include <utility>

#include "signproto/control.h"
#include "signproto/reader.h"
#include "vexilsim/model/text_compiler.h"

namespace vexil::sim {

namespace {

/// Whether `part` lies within `whole`.
bool within(std::string_view part, std::string_view whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

/// The source of a text command: `payload` itself when the command lies in
/// it and is at least half of it (so a payload kept for its text holds at
/// most twice the text), else a copy of the command.
TextSource sourceOf(const signproto::TextCommand& cmd, const std::shared_ptr<const std::string>& payload) {
    TextSource s;
    s.notation = cmd.notation;
    std::string_view whole = cmd.command;
    // A command of 60 bytes in a payload of 100 shares the payload (120 >= 100); one of 40 is
    // copied (80 < 100).
    if (payload && within(cmd.command, *payload) && cmd.command.size() * 2 >= payload->size()) {
        s.bytes = payload;
        whole = *payload;
    } else {
        s.bytes = std::make_shared<const std::string>(cmd.command);
    }
    if (!cmd.text.empty() && within(cmd.text, cmd.command)) {
        // Counted from the start of the bytes kept: the payload when shared, else the command,
        // whose copy has the same layout.
        s.textOffset = static_cast<std::size_t>(cmd.text.data() - whole.data());
        s.textLength = cmd.text.size();
    } else {
        s.textOffset = s.bytes->size();
        s.textLength = 0;
    }
    return s;
}

}  // namespace

class SignDisplay::Reader final : public signproto::PacketVisitor {
public:
    Reader(SignDisplay& d, std::shared_ptr<const std::string> payload) : d_(d), payload_(std::move(payload)) {}

    void onText(const signproto::TextCommand& cmd) override {
        if (cmd.code == signproto::kCmdText) {
            d_.storeText(cmd.label, sourceOf(cmd, payload_));
        } else if (cmd.code == signproto::kCmdString) {
            d_.storeString(cmd.label, sourceOf(cmd, payload_));
        }
    }

    void onPicture(const signproto::PictureCommand& cmd) override {
        std::optional<std::uint16_t> id;
        if (cmd.code == signproto::kCmdPicture) {
            id = cmd.label;
        } else if (cmd.code == signproto::kCmdNamedPicture) {
            id = d_.directory_.idFor(cmd.name);
        }
        // Nothing is stored for other command codes, or for a new name when the directory is full.
        if (!id) return;
        // The base is chosen from the flashing list as it stands now, so texts parsed earlier
        // decide it.
        const std::uint8_t base = d_.directory_.isFlashing(*id) ? kFlashingPictureBase : kSteadyPictureBase;
        d_.storePicture(*id, std::make_shared<const SignPicture>(cmd.picture, base));
    }

private:
    SignDisplay& d_;
    std::shared_ptr<const std::string> payload_;  // null: every source is a copy
};

SignDisplay::SignDisplay(DisplayConfig config) : config_(std::move(config)) {}

std::shared_ptr<const CommandStream> SignDisplay::builtInStream() {
    static const std::shared_ptr<const CommandStream> stream = [] {
        auto s = std::make_shared<CommandStream>();
        s->push(StreamOp::Mode, 0);
        s->push(StreamOp::TextEnd, 0);
        return std::shared_ptr<const CommandStream>(std::move(s));
    }();
    return stream;
}

void SignDisplay::parsePayload(std::string_view payload) {
    Reader reader(*this, nullptr);
    signproto::readPacket(payload, reader);
}

void SignDisplay::parsePayload(std::shared_ptr<const std::string> payload) {
    if (!payload) return;
    // The view is taken before the move, which leaves `payload` null; the Reader then keeps the
    // bytes alive while they are read.
    const std::string_view bytes = *payload;
    Reader reader(*this, std::move(payload));
    signproto::readPacket(bytes, reader);
}

std::shared_ptr<const CommandStream> SignDisplay::compile(const TextSource& source, StreamOp endOp) {
    signproto::Decoder d(source.text(), source.notation);
    return std::make_shared<const CommandStream>(compileText(d, config_, directory_, endOp, source.bytes));
}

void SignDisplay::storeText(std::uint8_t label, TextSource source) {
    // Braces evaluate from left to right, so compile() reads `source` before it is moved from.
    StoredText file{label, compile(source, StreamOp::TextEnd), std::move(source)};
    std::lock_guard lock(storeLock_);
    texts_.put(std::move(file));
}

void SignDisplay::storeString(std::uint8_t label, TextSource source) {
    StoredText file{label, compile(source, StreamOp::StringEnd), std::move(source)};
    StoredText old;
    {
        std::lock_guard lock(stringLock_);
        auto& slot = strings_[label];
        old = std::exchange(slot, std::move(file));
    }
    // `old` is freed here, after the lock is released.
}

void SignDisplay::storePicture(std::uint16_t id, std::shared_ptr<const SignPicture> pic) {
    std::shared_ptr<const SignPicture> old;
    {
        std::lock_guard lock(storeLock_);
        auto& slot = pictures_[id];
        const std::size_t oldBytes = slot ? slot->byteSize() : 0;
        const std::size_t others = pictureBytes_ - oldBytes;
        // `others` leaves out the picture being replaced: with 1000 bytes held, 300 of them under
        // this id, a new one of 500 makes 1200. Comparing with the room left avoids an overflowing
        // sum. A refused picture leaves the earlier one in place.
        if (pic->byteSize() > kMaxPictureStoreBytes - others) {
            // The lookup has just made an empty slot for a new id; it must go, or the store would
            // list an id without a picture.
            if (!slot) pictures_.erase(id);
            return;
        }
        pictureBytes_ = others + pic->byteSize();
        old = std::exchange(slot, std::move(pic));
    }
}

void SignDisplay::clearAll() {
    TextFileStore oldTexts;
    std::unordered_map<std::uint16_t, std::shared_ptr<const SignPicture>> oldPictures;
    std::map<std::uint8_t, StoredText> oldStrings;
    {
        std::lock_guard lock(storeLock_);
        std::swap(oldTexts, texts_);
        std::swap(oldPictures, pictures_);
        pictureBytes_ = 0;
    }
    {
        std::lock_guard lock(stringLock_);
        std::swap(oldStrings, strings_);
    }
    // Names go together with the pictures: numbering restarts at 256, so a picture left behind
    // would answer to another name.
    directory_.clear();
}

// Only this display's locks are taken, so no other thread may be using `staged`. config_ is not
// exchanged: the streams arrive as compiled against the configuration of `staged`.
void SignDisplay::takeStores(SignDisplay& staged) {
    // What this display held goes to `staged` and is freed with it, after
    // the locks are released.
    {
        std::lock_guard lock(storeLock_);
        std::swap(texts_, staged.texts_);
        std::swap(pictures_, staged.pictures_);
        std::swap(pictureBytes_, staged.pictureBytes_);
    }
    {
        std::lock_guard lock(stringLock_);
        std::swap(strings_, staged.strings_);
    }
    std::swap(directory_, staged.directory_);
    staged.clearAll();
}

void SignDisplay::rebuild(DisplayConfig config) {
    // Set first, because compile() reads it. Pictures and the directory stay, so known names keep
    // their ids.
    config_ = std::move(config);

    std::vector<std::pair<std::uint8_t, TextSource>> texts;
    {
        std::lock_guard lock(storeLock_);
        // Sources are copied out because storeText() takes this same lock and changes the store
        // being walked.
        texts_.forEach([&](const StoredText& t) { texts.emplace_back(t.label, t.source); });
    }
    for (auto& [label, source] : texts) storeText(label, std::move(source));

    std::vector<std::pair<std::uint8_t, TextSource>> strings;
    {
        std::lock_guard lock(stringLock_);
        for (const auto& [label, s] : strings_) strings.emplace_back(label, s.source);
    }
    for (auto& [label, source] : strings) storeString(label, std::move(source));
}

std::shared_ptr<const CommandStream> SignDisplay::firstTextFile() const {
    {
        std::lock_guard lock(storeLock_);
        if (const StoredText* t = texts_.first()) return t->stream;
    }
    return builtInStream();
}

std::shared_ptr<const SignPicture> SignDisplay::picture(std::uint16_t id) const {
    std::lock_guard lock(storeLock_);
    auto it = pictures_.find(id);
    return it == pictures_.end() ? nullptr : it->second;
}

std::vector<StreamWord> SignDisplay::stringForInsertion(std::uint8_t label) const {
    std::vector<StreamWord> out;
    std::lock_guard lock(stringLock_);
    auto it = strings_.find(label);
    // An unknown label gives an empty result, without even an end word.
    if (it == strings_.end()) return out;
    const CommandStream& stream = *it->second.stream;
    // The stored stream ends in its end word: a stream of up to
    // kMaxInsertedStringWords + 1 words passes whole, a longer one is cut.
    out.reserve(std::min(stream.size(), kMaxInsertedStringWords) + 1);
    for (CommandStream::Position p = stream.begin(); !stream.atEnd(p) && out.size() < kMaxInsertedStringWords;
         p = stream.after(p)) {
        const StreamWord w = stream.at(p);
        // The stored end word is left out because one is added after the loop, which a cut string
        // needs as well.
        if (opOf(w) == StreamOp::StringEnd && stream.atEnd(stream.after(p))) break;
        out.push_back(w);
    }
    out.push_back(makeWord(StreamOp::StringEnd, 0));
    return out;
}

std::vector<std::uint8_t> SignDisplay::textLabels() const {
    std::lock_guard lock(storeLock_);
    return texts_.labels();
}

// Gives null for an unknown label, unlike firstTextFile(), which falls back to the built-in
// stream.
std::shared_ptr<const CommandStream> SignDisplay::textFile(std::uint8_t label) const {
    std::lock_guard lock(storeLock_);
    const StoredText* t = texts_.find(label);
    return t ? t->stream : nullptr;
}

std::shared_ptr<const CommandStream> SignDisplay::stringFile(std::uint8_t label) const {
    std::lock_guard lock(stringLock_);
    auto it = strings_.find(label);
    return it == strings_.end() ? nullptr : it->second.stream;
}

std::size_t SignDisplay::pictureStoreBytes() const {
    std::lock_guard lock(storeLock_);
    return pictureBytes_;
}

}  // namespace vexil::sim
