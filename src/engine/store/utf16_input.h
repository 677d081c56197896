#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "store/line_block.h"

// UTF-16 bytes read from another input, handed out as UTF-8, so that the line
// rules see characters. A lone surrogate, and an odd byte at the end, become
// U+FFFD. Reading starts where a character does.
class Utf16Input : public ByteInput {
public:
    // Takes at most `limit` bytes of `input`.
    Utf16Input(ByteInput &input, std::uint64_t limit, bool bigEndian);

    std::size_t Read(char *buffer, std::size_t count) override;

    // Bytes taken from the input so far.
    std::uint64_t BytesRead() const { return bytesRead_; }
    bool HadOddByte() const { return oddByte_; }
    bool HadLoneSurrogate() const { return loneSurrogate_; }

private:
    static constexpr std::size_t kRawSize = std::size_t{1} << 20;

    bool Fill();
    std::uint16_t UnitAt(std::size_t at) const;
    std::size_t DecodeOne(char *out);
    std::size_t DecodeMany(char *out, std::size_t room);

    ByteInput &input_;
    std::uint64_t left_;
    bool bigEndian_;
    std::unique_ptr<unsigned char[]> raw_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    // The last read brought less than it asked for.
    bool shortRead_ = false;
    // A character's UTF-8 bytes that did not fit the caller's buffer.
    char pending_[4] = {};
    std::size_t pendingBegin_ = 0;
    std::size_t pendingEnd_ = 0;
    std::uint64_t bytesRead_ = 0;
    bool oddByte_ = false;
    bool loneSurrogate_ = false;
};
