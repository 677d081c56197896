#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// Tells, over a log read piece by piece, whether it is UTF-8: every byte
// valid UTF-8 and some beyond ASCII. Each piece must end where a character
// does (the import hands over blocks of whole lines). Once a byte is invalid
// the remaining pieces are not looked at.
class Utf8Check {
public:
    void Scan(std::string_view piece);
    // The same for a block whose bytes beyond ASCII all lie in the pieces
    // of `pieceSize` bytes starting at `highPieces` (in order).
    void ScanPieces(std::string_view block, std::span<const std::size_t> highPieces,
                    std::size_t pieceSize);
    bool IsUtf8() const { return valid_ && beyondAscii_; }
    // True once a byte was no valid UTF-8: the rest need not be read.
    bool FoundInvalid() const { return !valid_; }

private:
    bool valid_ = true;
    bool beyondAscii_ = false;
};

// True when a byte of `s` is beyond ASCII.
bool HasNonAscii(std::string_view s);

// The code point of the UTF-8 character at `at`, which it steps over; -1, a
// byte further on, when the bytes there are no valid UTF-8.
long NextCodePoint(std::string_view s, std::size_t &at);
