// Compiling a text (the body of an 'A' or 'G' command) into a CommandStream
// for one display. The display's capabilities apply here: a control code
// the display lacks is dropped or replaced, so the renderer never sees it.
//
// Codes and the words they give:
//   0x20-0xFF      Character
//   0x03, 0x04     end of the text
//   0x05, 0x06 b   double height / true descenders (above 13 rows, with the bit)
//   0x07 b         flashing (with the bit; dropped while the mode is flash)
//   0x08 ...       extended characters and temperature (signproto/text.h)
//   0x09, 0x15-19  Speed 6, 1-5;  0x0F hold value (above 9 needs the bit)
//   0x0B f         Insert date format f ('0'-'9'); 0x13 Insert time
//   0x0C           NewPage (above 16 rows);  0x0D NewLine
//   0x10 l         CallString;  0x14 l, 0x1F k name hhhh  Picture (with the bits)
//   0x11/0x12, 0x1D k b, 0x1E b   attributes (with the bits)
//   0x1A c         CharacterSet (font table and fall-backs)
//   0x1B p m [s]   Mode (mode-mask check, flash bookkeeping)
//   0x1C c         Colour (reduced to the display's colours)
// Other bytes below 0x20 are ignored. A code cut short by the end of the
// text is dropped; nothing is ever reported.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "signproto/notation.h"
#include "vexilsim/model/command_stream.h"
#include "vexilsim/model/display_config.h"
#include "vexilsim/model/picture_directory.h"

namespace vexil::sim {

/// Compiles the text read by `text` (positioned after the label) up to its
/// end (0x03, 0x04 or the end of the range) and appends the end word
/// `endOp` (StreamOp::TextEnd or StreamOp::StringEnd). Picture calls by name
/// give new names their ids in `pictures`; calls made while flashing is on
/// enter the flashing list there. Runs of plain characters become spans of
/// `bytes`, which the bytes `text` reads must lie in.
CommandStream compileText(signproto::Decoder& text, const DisplayConfig& display, PictureDirectory& pictures,
                          StreamOp endOp, std::shared_ptr<const std::string> bytes);
/// The same for bytes the stream cannot share: it keeps a copy of them.
CommandStream compileText(signproto::Decoder& text, const DisplayConfig& display, PictureDirectory& pictures,
                          StreamOp endOp);

/// The font code that 0x1A `code` selects on `display` for a message at
/// `pos` (the font table with its fall-backs); codes outside the table are
/// returned as they are.
std::uint8_t selectFontCode(std::uint8_t code, const DisplayConfig& display, Position pos);

/// The internal character set (1-12) of a font code on `display`; 0 for a
/// code that names none.
int characterSetFor(std::uint8_t fontCode, const DisplayConfig& display);

/// The colour value of 0x1C `code` on `display` after its colour
/// reduction; nullopt for a code that gives no colour.
std::optional<std::uint16_t> colourFor(std::uint8_t code, const DisplayConfig& display);

}  // namespace vexil::sim
