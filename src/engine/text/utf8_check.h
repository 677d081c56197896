#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// Tells, over a log read piece by piece, whether it is UTF-8: every byte
// valid UTF-8 and some beyond ASCII. Once a byte is invalid the remaining
// pieces are not looked at.
class Utf8Check {
public:
    static constexpr std::size_t kPieceSize = 64;

    // Looks at `text`, which must end where a character does.
    void Scan(std::string_view text);
    // Looks at the `size` bytes (at most kPieceSize) at `at` of `block`, for
    // a scan that hands over, in order, every piece with a byte beyond ASCII
    // and may pass over the others: a character that starts in a piece may
    // end in the next, but none reaches past the end of `block`.
    void ScanPiece(std::string_view block, std::size_t at, std::size_t size);
    bool IsUtf8() const { return valid_ && beyondAscii_; }
    // True once a byte was no valid UTF-8: the rest need not be read.
    bool FoundInvalid() const { return !valid_; }

private:
    bool valid_ = true;
    bool beyondAscii_ = false;
    // Bytes at the start of the next piece that belong to a character of the
    // piece before: checked already.
    std::size_t carried_ = 0;
};

// True when a byte of `s` is beyond ASCII.
bool HasNonAscii(std::string_view s);

// Of `pieces`, the starts (in order) of pieces of `pieceSize` bytes, those
// that end past `offset`.
std::span<const std::size_t> PiecesEndingPast(std::span<const std::size_t> pieces,
                                              std::size_t pieceSize, std::size_t offset);

// The code point of the UTF-8 character at `at`, which it steps over; -1, a
// byte further on, when the bytes there are no valid UTF-8.
long NextCodePoint(std::string_view s, std::size_t &at);
