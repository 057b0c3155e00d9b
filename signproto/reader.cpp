/*
 * Searches a payload for STX and reads the command behind it according to its code. The main loop
 * and both helpers share one Decoder, so the search resumes wherever a helper stopped: readText()
 * consumes the ETX or EOT, while readPictureCommand() leaves the terminator unread. The views
 * handed to the visitor are cut out of the payload at decoder positions and so hold encoded bytes.
 */
#include "signproto/reader.h"

#include "signproto/control.h"

namespace vexil::signproto {
namespace {

void readText(std::string_view payload, Decoder& d, std::size_t stx, char code, PacketVisitor& visitor) {
    const auto label = d.next();
    if (!label) return;
    TextCommand cmd;
    cmd.code = code;
    cmd.label = *label;
    cmd.notation = d.notation();
    const std::size_t start = d.position();
    // Stands when no terminator comes: the text then runs to the end of the payload.
    std::size_t end = payload.size();
    if (d.notation() == Notation::Raw) {
        // Raw bytes stand for themselves: on to the first ETX or EOT at once.
        d.seek(start + findAnyByte(payload.substr(start), {kEtx, kEot}));
    }
    // Only ETX or EOT ends a text; an STX inside it is kept as part of the text.
    for (;;) {
        const std::size_t at = d.position();
        const auto b = d.next();
        if (!b) break;
        if (*b == kEtx || *b == kEot) {
            end = at;
            break;
        }
    }
    // The text stops before the terminator, the command after it: for raw STX, A, label, "Hi", EOT
    // the text is bytes 3-4 and the command all six.
    cmd.text = payload.substr(start, end - start);
    cmd.command = payload.substr(stx, d.position() - stx);
    visitor.onText(cmd);
}

void readPictureCommand(std::string_view payload, Decoder& d, std::size_t stx, char code, PacketVisitor& visitor) {
    PictureCommand cmd;
    cmd.code = code;
    cmd.notation = d.notation();
    if (code == kCmdPicture) {
        const auto label = d.next();
        if (!label) return;
        cmd.label = *label;
    } else {
        for (int i = 0; i < 9; ++i) {
            // Name bytes are taken unchecked, control codes included; a payload that ends within
            // them drops the command.
            const auto b = d.next();
            if (!b) return;
            cmd.name += static_cast<char>(*b);
        }
    }
    cmd.picture = readPicture(d, code == kCmdPicture ? 2 : 4);
    // The terminator stays unread: at or below 0x04 it may be the next STX.
    cmd.command = payload.substr(stx, d.position() - stx);
    visitor.onPicture(cmd);
}

}  // namespace

void readPacket(std::string_view payload, PacketVisitor& visitor) {
    readPacket(payload, detectNotation(payload), visitor);
}

void readPacket(std::string_view payload, Notation notation, PacketVisitor& visitor) {
    Decoder d(payload, notation);
    while (!d.atEnd()) {
        const std::size_t stx = d.position();
        // Consumes a byte whether it matches or not, which keeps the loop moving.
        if (d.next() != kStx) continue;
        const auto code = d.next();
        if (!code) break;
        switch (static_cast<char>(*code)) {
        case kCmdText:
        case kCmdString: readText(payload, d, stx, static_cast<char>(*code), visitor); break;
        case kCmdPicture:
        case kCmdNamedPicture: readPictureCommand(payload, d, stx, static_cast<char>(*code), visitor); break;
        default:
            // E, F and unknown codes: search on right after the code byte.
            break;
        }
    }
}

}  // namespace vexil::signproto
