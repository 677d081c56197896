#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/huge_pages.h"

// Texts one after another, each after its length: many short texts kept
// without an allocation each.
class TextList {
public:
    void Push(std::string_view text);
    // Where the next text pushed will be, for At.
    std::size_t End() const { return bytes_.size(); }
    std::string_view At(std::size_t place) const;
    // Asks for the memory of the text at `place` ahead of its use.
    void Prefetch(std::size_t place) const { __builtin_prefetch(bytes_.data() + place); }
    std::size_t Count() const { return count_; }
    void Clear()
    {
        bytes_.clear();
        count_ = 0;
    }
    void Swap(TextList &other) noexcept
    {
        bytes_.swap(other.bytes_);
        std::swap(count_, other.count_);
    }

    // Calls `f` with each text, in the order pushed.
    template <class F> void ForEach(F f) const
    {
        for (std::size_t at = 0; at < bytes_.size();) {
            const std::string_view text = At(at);
            f(text);
            at += kLengthBytes + text.size();
        }
    }

private:
    static constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);
    std::basic_string<char, std::char_traits<char>, huge_pages::Allocator<char>> bytes_;
    std::size_t count_ = 0;
};

// The distinct texts added, in the order first met. Tells a text met again at
// the cost of a probe of a flat table and one look at where the text is kept:
// with many texts, a node-based set spends most of its time in cache misses.
class DistinctTexts {
public:
    // True when `text` was not there yet.
    bool Add(std::string_view text);
    // Adds the texts of `batch` in order, and pushes those that were not
    // there yet onto `added`. The table's memory for later texts is asked for
    // while earlier ones are looked up: among many texts, a lookup otherwise
    // spends most of its time waiting for memory.
    void AddAll(const TextList &batch, TextList &added);
    // Forgets every text, and gives the memory back.
    void Clear();

    // Calls `f` with each text, in the order first met.
    template <class F> void ForEach(F f) const { texts_.ForEach(f); }

private:
    // A stored text: its place in texts_ (plus one, so that 0 is no text)
    // and its hash.
    struct Slot {
        std::uint64_t Hash = 0;
        std::uint64_t PlacePlusOne = 0;
    };

    struct Pending {
        std::string_view Text;
        std::uint64_t Hash;
    };

    bool Add(std::string_view text, std::uint64_t hash);
    void Grow();

    using Slots = std::vector<Slot, huge_pages::Allocator<Slot>>;

    TextList texts_;
    // Open addressing, linear probing, at most half full; a power of two.
    Slots slots_;
    std::vector<Pending> pending_; // AddAll's batch, with the hashes
};
