#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ByteInput;

// How the lines of a log end. It is decided once per log, from its first
// bytes, and kept with the log: every reading of the log cuts the same lines.
enum class LineEndRule {
    // A line ends at a CR; an LF right after it belongs to that line end, a
    // lone LF stays in the line.
    Cr,
    // A line ends at an LF; a CR stays in the line.
    Lf,
};

// The byte that ends a log's data: what follows a Ctrl+Z is not read.
inline constexpr char kCtrlZ = 26;

// The byte a line ends at.
constexpr char LineEndByte(LineEndRule rule)
{
    return rule == LineEndRule::Lf ? '\n' : '\r';
}

// The first bytes of a log's data that decide its rule.
constexpr std::size_t kLineEndSampleSize = std::size_t{64} << 10;

// The rule of a log whose data starts with `sample` (up to its first Ctrl+Z,
// where the data ends): Lf when the sample holds an LF and no CR, else Cr. So
// a CR that comes after the sample stays in its line.
LineEndRule DecideLineEnds(std::string_view sample);

// The bytes read from an input to decide its rule, which the reading of its
// lines then takes first.
struct LineEndSample {
    std::string Bytes;
    LineEndRule Rule = LineEndRule::Cr;
};

// Reads kLineEndSampleSize bytes of `input` (at most `limit`), fewer when
// its data ends sooner. A pipe's reading stops at a read that brings less
// than it asked for once the bytes hold a line end: its next line may be
// long in coming, and the lines it has must go out meanwhile.
LineEndSample ReadLineEndSample(ByteInput &input, std::uint64_t limit, bool pipe = false);
