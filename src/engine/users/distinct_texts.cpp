/*
 * Keeps distinct texts in one byte buffer and finds them through a hash table of their places in
 * it. A slot holds the full hash beside the place, so a lookup compares texts only when the hashes
 * agree, and Grow moves slots without reading any text. AddAll hashes its whole batch first, then
 * adds the texts in order while prefetching for later ones.
 */
#include "users/distinct_texts.h"

#include <cstring>
#include <functional>
#include <stdexcept>

void TextList::Push(std::string_view text)
{
    // The length is stored in four bytes; a longer one would be cut short, and ForEach would miss
    // the start of the next text.
    if (text.size() > UINT32_MAX)
        throw std::length_error("TextList: text too long");
    const auto length = static_cast<std::uint32_t>(text.size());
    bytes_.append(reinterpret_cast<const char *>(&length), kLengthBytes);
    bytes_.append(text);
    ++count_;
}

std::string_view TextList::At(std::size_t place) const
{
    std::uint32_t length = 0;
    // Texts of any length come before this one, so its length may be unaligned and is copied out.
    std::memcpy(&length, bytes_.data() + place, kLengthBytes);
    return {bytes_.data() + place + kLengthBytes, length};
}

namespace {

std::uint64_t HashOf(std::string_view text)
{
    return std::hash<std::string_view>()(text);
}

// How many texts ahead of the one looked up a slot is asked for; the text a
// slot holds is asked for half as far ahead, once its slot has come.
constexpr std::size_t kAhead = 16;

} // namespace

bool DistinctTexts::Add(std::string_view text)
{
    return Add(text, HashOf(text));
}

void DistinctTexts::AddAll(const TextList &batch, TextList &added)
{
    pending_.clear();
    // These views point into `batch`, which must stay unchanged until the loop below ends, so
    // `added` must be another list.
    batch.ForEach([&](std::string_view text) { pending_.push_back({text, HashOf(text)}); });
    // Grown first, so that the slots asked for are those looked in.
    while (2 * (texts_.Count() + pending_.size()) > slots_.size())
        Grow();
    const std::size_t mask = slots_.size() - 1;
    const std::size_t n = pending_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            __builtin_prefetch(&slots_[pending_[i + kAhead].Hash & mask]);
        if (i + kAhead / 2 < n) {
            const Slot &slot = slots_[pending_[i + kAhead / 2].Hash & mask];
            if (slot.PlacePlusOne != 0)
                texts_.Prefetch(slot.PlacePlusOne - 1);
        }
        if (Add(pending_[i].Text, pending_[i].Hash))
            added.Push(pending_[i].Text);
    }
}

bool DistinctTexts::Add(std::string_view text, std::uint64_t hash)
{
    // At least half the slots stay empty, which ends the probe below. The first call finds no
    // slots, and 2 > 0 makes the table.
    if (2 * (texts_.Count() + 1) > slots_.size())
        Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = slots_[i];
        if (slot.PlacePlusOne == 0) {
            // Taken before the push, which moves the end past the new text.
            const std::size_t place = texts_.End();
            texts_.Push(text);
            slot = {hash, place + 1};
            return true;
        }
        if (slot.Hash == hash && texts_.At(slot.PlacePlusOne - 1) == text)
            return false;
    }
}

void DistinctTexts::Clear()
{
    *this = DistinctTexts();
}

void DistinctTexts::Grow()
{
    const Slots old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : 2 * old.size(), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot &slot : old) {
        if (slot.PlacePlusOne == 0)
            continue;
        // The wider mask can change a slot's home, so each is placed anew; stored texts are
        // distinct, so the first free slot will do.
        std::size_t i = slot.Hash & mask;
        while (slots_[i].PlacePlusOne != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}
