/*
 * Keeps a set of distinct texts: the bytes lie end to end in one list, each behind its length, and
 * an open-addressing hash table holds their places.
 */
#include "distinct_texts.h"

#include <cstring>
#include <functional>
#include <stdexcept>

void TextList::Push(std::string_view text)
{
    if (text.size() > UINT32_MAX)
        throw std::length_error("TextList: text too long");
    const auto length = static_cast<std::uint32_t>(text.size());
    bytes_.append(reinterpret_cast<const char *>(&length), kLengthBytes);
    bytes_.append(text);
}

std::string_view TextList::At(std::size_t place) const
{
    std::uint32_t length = 0;
    // Copied out because a length may start at an unaligned offset.
    std::memcpy(&length, bytes_.data() + place, kLengthBytes);
    return {bytes_.data() + place + kLengthBytes, length};
}

bool DistinctTexts::Add(std::string_view text)
{
    // Keeps at least half the slots empty, so probing always ends; 1024 slots grow at the 513th
    // text.
    if (2 * (count_ + 1) > slots_.size())
        Grow();
    const std::uint64_t hash = std::hash<std::string_view>()(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &slot = slots_[i];
        if (slot.PlacePlusOne == 0) {
            const std::size_t place = texts_.End();
            texts_.Push(text);
            // Stored plus one, so that 0 can mark an empty slot.
            slot = {hash, place + 1};
            ++count_;
            return true;
        }
        if (slot.Hash == hash && texts_.At(slot.PlacePlusOne - 1) == text)
            return false;
    }
}

void DistinctTexts::Grow()
{
    std::vector<Slot> old = std::move(slots_);
    // Sizes stay powers of two, which the hash mask relies on.
    slots_.assign(old.empty() ? 1024 : 2 * old.size(), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot &slot : old) {
        if (slot.PlacePlusOne == 0)
            continue;
        // Stored hashes are enough here, as the texts are already distinct.
        std::size_t i = slot.Hash & mask;
        while (slots_[i].PlacePlusOne != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}
