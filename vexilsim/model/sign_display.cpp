#include "vexilsim/model/sign_display.h"

#include <algorithm>
#include <utility>

#include "signproto/control.h"
#include "signproto/reader.h"
#include "vexilsim/model/text_compiler.h"

namespace vexil::sim {

namespace {

// Where `part` lies within `whole`; both are views into one payload.
TextSource sourceOf(const signproto::TextCommand& cmd) {
    TextSource s;
    s.command = std::string(cmd.command);
    s.notation = cmd.notation;
    const auto* base = cmd.command.data();
    const auto* text = cmd.text.data();
    if (!cmd.text.empty() && text >= base && text + cmd.text.size() <= base + cmd.command.size()) {
        s.textOffset = static_cast<std::size_t>(text - base);
        s.textLength = cmd.text.size();
    } else {
        s.textOffset = s.command.size();
        s.textLength = 0;
    }
    return s;
}

}  // namespace

class SignDisplay::Reader final : public signproto::PacketVisitor {
public:
    explicit Reader(SignDisplay& d) : d_(d) {}

    void onText(const signproto::TextCommand& cmd) override {
        if (cmd.code == signproto::kCmdText) {
            d_.storeText(cmd.label, sourceOf(cmd));
        } else if (cmd.code == signproto::kCmdString) {
            d_.storeString(cmd.label, sourceOf(cmd));
        }
    }

    void onPicture(const signproto::PictureCommand& cmd) override {
        std::optional<std::uint16_t> id;
        if (cmd.code == signproto::kCmdPicture) {
            id = cmd.label;
        } else if (cmd.code == signproto::kCmdNamedPicture) {
            id = d_.directory_.idFor(cmd.name);
        }
        if (!id) return;
        const std::uint8_t base = d_.directory_.isFlashing(*id) ? kFlashingPictureBase : kSteadyPictureBase;
        d_.storePicture(*id, std::make_shared<const SignPicture>(cmd.picture, base));
    }

private:
    SignDisplay& d_;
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
    Reader reader(*this);
    signproto::readPacket(payload, reader);
}

std::shared_ptr<const CommandStream> SignDisplay::compile(const TextSource& source, StreamOp endOp) {
    signproto::Decoder d(source.text(), source.notation);
    return std::make_shared<const CommandStream>(compileText(d, config_, directory_, endOp));
}

void SignDisplay::storeText(std::uint8_t label, TextSource source) {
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
        if (pic->byteSize() > kMaxPictureStoreBytes - others) {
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
    directory_.clear();
}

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
    config_ = std::move(config);

    std::vector<std::pair<std::uint8_t, TextSource>> texts;
    {
        std::lock_guard lock(storeLock_);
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
    if (it == strings_.end()) return out;
    const auto words = it->second.stream->words();
    // The stored stream ends in its end word: a stream of up to
    // kMaxInsertedStringWords + 1 words passes whole, a longer one is cut.
    std::size_t n = words.size();
    if (n > 0 && opOf(words[n - 1]) == StreamOp::StringEnd) --n;
    n = std::min(n, kMaxInsertedStringWords);
    out.reserve(n + 1);
    out.assign(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(n));
    out.push_back(makeWord(StreamOp::StringEnd, 0));
    return out;
}

std::vector<std::uint8_t> SignDisplay::textLabels() const {
    std::lock_guard lock(storeLock_);
    return texts_.labels();
}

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
