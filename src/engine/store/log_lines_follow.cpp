#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "store/log_lines.h"

LogLines::Tail LogLines::TailOf(const LineBlock &block, std::uint64_t offset, LineEndRule rule)
{
    const std::string_view bytes = block.Bytes();
    const std::string_view last = block.Line(block.EndLine() - 1);
    Tail tail;
    tail.Start = offset + block.OffsetOf(block.EndLine() - 1);
    tail.Open = last.data() + last.size() == bytes.data() + bytes.size();
    tail.EndsInCr = !tail.Open && rule == LineEndRule::Cr && bytes.back() == '\r';
    return tail;
}

LogGrowth LogLines::Follow()
{
    const std::optional<std::uint64_t> now = origin_->FollowedSize();
    if (!now || *now < followedSize_)
        return {LogGrowth::Replaced, 0};
    if (endedByCtrlZ_ || *now == followedSize_)
        return {};
    if (IsUtf16(encoding_))
        return {LogGrowth::Replaced, 0};
    followedSize_ = *now;

    // A last line whose end may still grow is read again from its start.
    const bool again = count_ > 0 && (tail_.Open || tail_.EndsInCr);
    const std::int64_t first = again ? count_ - 1 : count_;
    const std::uint64_t from = again ? tail_.Start : size_;
    const std::unique_ptr<ByteInput> input = origin_->Open(markSize_ + from);
    BlockReader blocks(*input, *now - markSize_ - from, first, readSize_, lineEnds_);

    std::deque<std::uint64_t> starts; // index entries past the ones held
    std::int64_t end = first;         // the line after the last one taken
    std::uint64_t taken = from;       // the data's bytes up to that line's start
    Tail tail = tail_;
    std::string head = head_;
    while (const LineBlock *block = blocks.NextBlock()) {
        const std::uint64_t offset = from + blocks.Consumed();
        Tail last = TailOf(*block, offset, lineEnds_);
        // Only the data's last block can end in a line without its end:
        // that line waits for a later look, unless a Ctrl+Z ended the data.
        const bool pending = last.Open && !blocks.StoppedAtCtrlZ();
        const std::int64_t stop = block->EndLine() - (pending ? 1 : 0);
        const std::int64_t held = static_cast<std::int64_t>(starts_.size() + starts.size());
        for (std::int64_t line = held * kIndexStep; line < stop; line += kIndexStep)
            starts.push_back(offset + block->OffsetOf(line));
        if (stop == block->FirstLine())
            continue;
        end = stop;
        if (block->FirstLine() == 0)
            head = block->Line(0).substr(0, kHeadSize);
        if (pending) {
            // The line before an unfinished one has its whole end.
            taken = offset + block->OffsetOf(stop);
            tail = {offset + block->OffsetOf(stop - 1), false, false};
        } else {
            taken = offset + block->Bytes().size();
            tail = last;
        }
    }
    endedByCtrlZ_ = blocks.StoppedAtCtrlZ();
    // An unfinished last line read again is new once its end has come; one
    // that only got the LF of its CR LF is not.
    if (end <= first || (end <= count_ && !tail_.Open))
        return {};
    const std::int64_t firstChanged = tail_.Open ? first : count_;
    starts_.insert(starts_.end(), starts.begin(), starts.end());
    head_ = std::move(head);
    count_ = end;
    size_ = taken;
    fileSize_ = markSize_ + size_;
    tail_ = tail;
    return {LogGrowth::Appended, firstChanged};
}
