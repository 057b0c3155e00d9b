// Throughput of the packet reader and the pager bracket conversion on a
// job-file sized packet (about 4 KB of texts and a picture).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "signproto/bracket.h"
#include "signproto/notation.h"
#include "signproto/packet_writer.h"
#include "signproto/reader.h"

namespace {

using namespace vexil::signproto;

// Puts 40 text commands, labelled from 'A' through 'h' by character code, ahead of one picture
// command, then encodes them all in notation n.
std::string jobPacket(Notation n) {
    std::vector<std::string> commands;
    for (char label = 'A'; label < 'A' + 40; ++label) {
        std::string text = "A";
        text += label;
        // The literal is split because a hex escape takes in every hex digit after it: unsplit,
        // \x1c would swallow the 1.
        text += "\x1b a\x1c"
                "1";
        text += "The quick brown fox jumps over the lazy dog\x0d\x07"
                "1again";
        commands.push_back(text);
    }
    std::string picture = "I1"
                          "1010";
    for (int row = 0; row < 16; ++row)
        picture += "1234\x11"
                   "0B5\r";
    commands.push_back(picture);
    return writePacket(n, 'Z', "00", commands);
}

// Drains the decoder for each text, so decoding is part of the measured work; bytes sums the
// decoded values, not their number.
struct Counter : PacketVisitor {
    std::size_t bytes = 0;
    void onText(const TextCommand& c) override {
        Decoder d(c.text, c.notation);
        while (auto b = d.next()) bytes += *b;
    }
    void onPicture(const PictureCommand& c) override { bytes += c.picture.rows.size(); }
};

void BM_ReadPacket(benchmark::State& state) {
    // Built before the loop, so writing the packet is not timed; the argument is a Notation cast
    // to int.
    const std::string packet = jobPacket(static_cast<Notation>(state.range(0)));
    for (auto _ : state) {
        Counter c;
        readPacket(packet, c);
        benchmark::DoNotOptimize(c.bytes);
    }
    // The rate counts encoded packet bytes, whatever the decoded length.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(packet.size()));
}
BENCHMARK(BM_ReadPacket)
    ->Arg(static_cast<int>(Notation::Raw))
    ->Arg(static_cast<int>(Notation::Underscore))
    ->Arg(static_cast<int>(Notation::Bracket));

// Converts a Raw packet; the rate counts input bytes, not the converted output.
void BM_ToBracket(benchmark::State& state) {
    const std::string packet = jobPacket(Notation::Raw);
    for (auto _ : state) benchmark::DoNotOptimize(toBracket(packet));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(packet.size()));
}
BENCHMARK(BM_ToBracket);

}  // namespace

BENCHMARK_MAIN();
