// Readable stream words for the tests' expectations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vexilsim/model/command_stream.h"

namespace vexil::sim::testwords {

using Words = std::vector<StreamWord>;

// Short builders for stream words, so that a test can spell an expected stream as a readable list.
// The one-word builders cast their operand to 16 bits and pack it with its operation through
// makeWord; chars turns a string into a run of them, and operator+ joins the runs.
inline StreamWord ch(int c) { return makeWord(StreamOp::Character, static_cast<std::uint16_t>(c)); }
inline StreamWord set(int n) { return makeWord(StreamOp::CharacterSet, static_cast<std::uint16_t>(n)); }
inline StreamWord col(int v) { return makeWord(StreamOp::Colour, static_cast<std::uint16_t>(v)); }
inline StreamWord on(Attribute a) { return makeWord(StreamOp::AttributeOn, static_cast<std::uint16_t>(a)); }
inline StreamWord off(Attribute a) { return makeWord(StreamOp::AttributeOff, static_cast<std::uint16_t>(a)); }
inline StreamWord speed(int v) { return makeWord(StreamOp::Speed, static_cast<std::uint16_t>(v)); }
inline StreamWord ins(int k) { return makeWord(StreamOp::Insert, static_cast<std::uint16_t>(k)); }
inline StreamWord pic(int id) { return makeWord(StreamOp::Picture, static_cast<std::uint16_t>(id)); }
inline StreamWord page(int v) { return makeWord(StreamOp::PicturePage, static_cast<std::uint16_t>(v)); }
inline StreamWord str(int l) { return makeWord(StreamOp::CallString, static_cast<std::uint16_t>(l)); }
inline StreamWord nl() { return makeWord(StreamOp::NewLine, 0); }
inline StreamWord np() { return makeWord(StreamOp::NewPage, 0); }
inline StreamWord textEnd() { return makeWord(StreamOp::TextEnd, 0); }
inline StreamWord stringEnd() { return makeWord(StreamOp::StringEnd, 0); }
// The position defaults to Fill; the flag passed as false here is true in autoMode, which gives no
// mode number and passes 0.
inline StreamWord mode(int n, Position p = Position::Fill) {
    return makeWord(StreamOp::Mode, makeModeWord(n, false, p));
}
inline StreamWord autoMode(Position p = Position::Fill) { return makeWord(StreamOp::Mode, makeModeWord(0, true, p)); }

// The loop takes unsigned char so that a byte such as 0xE9 becomes 233; a signed char would reach
// the cast as -23 and end up as 65513.
inline Words chars(const std::string& s) {
    Words w;
    for (unsigned char c : s) w.push_back(ch(c));
    return w;
}

// Words is only an alias of std::vector, so argument-dependent lookup does not search this
// namespace: callers need a using directive or declaration.
inline Words operator+(Words a, const Words& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace vexil::sim::testwords
