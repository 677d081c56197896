/*
 * Works out, for lines asked in ascending order, which event columns changed since the line asked
 * before, and holds their values. Advance walks back from the line over those not yet answered,
 * cuts them into units and has TakeUnit read each, latest first, until no column is missing or the
 * lines run out. ForEachLine supplies an event's lines and goes on from the block into the log
 * when the event crosses the block's end.
 */
#include "pass/event_columns.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "records/statement_lines.h"
#include "store/io_error.h"
#include "text/byte_text.h"

namespace {

// An event run on into the next block is mostly a few lines: short reads.
constexpr std::size_t kRereadSize = std::size_t{64} << 10;
constexpr std::int64_t kToTheEnd = std::numeric_limits<std::int64_t>::max();

// Expects trimmed text; both callers here pass it so.
bool StartsEvent(std::string_view LineText)
{
    return statement_lines::StartsEvent(LineText);
}

} // namespace

void EventColumns::Reset()
{
    unitEnd_ = 0;
    endStartsEvent_ = false;
}

unsigned EventColumns::Advance(const LineBlock &block, std::int64_t line,
                               const RecordLayout *lineLayout)
{
    if (line < unitEnd_)
        return 0;
    // The units from the one that holds `line` back to the one after the
    // unit asked before; the later a unit, the more it counts.
    const std::int64_t lower = std::max(unitEnd_, block.FirstLine());
    // EventEnd has already tested this line in the call before, so the walk back need not test it
    // again.
    const bool lineStartsEvent = line == unitEnd_ && endStartsEvent_;
    unsigned found = 0;
    std::int64_t upper = line;
    const auto take = [&](const Unit &unit) {
        // Only the unit that holds `line`, taken first, moves unitEnd_. A lone line has not been
        // through EventEnd, so the flag left by an earlier event is cleared for it.
        if (upper == line) {
            unitEnd_ = unit.End;
            endStartsEvent_ = endStartsEvent_ && unit.Event;
        }
        found |=
            TakeUnit(block, unit, kColumns & ~found, unit.First == line ? lineLayout : nullptr);
        upper = unit.First - 1;
    };
    while (upper >= lower && found != kColumns) {
        std::int64_t first = upper;
        if (!(lineStartsEvent && first == line))
            while (first >= lower && !StartsEvent(text::Trim(block.Line(first))))
                --first;
        if (first >= lower) {
            // Only the event that holds `line` needs a look ahead. An earlier one ends where the
            // unit after it begins, at upper + 1.
            take({first, upper == line ? EventEnd(block, first) : upper + 1, true});
            continue;
        }
        // Lines before the first event: each stands alone.
        while (upper >= lower && found != kColumns)
            take({upper, upper + 1, false});
    }
    return found;
}

// The line after the event that begins at `first`: the next that begins an
// event, or the end of the log.
std::int64_t EventColumns::EventEnd(const LineBlock &block, std::int64_t first)
{
    std::int64_t end = first + 1;
    endStartsEvent_ = false;
    ForEachLine(block, first + 1, kToTheEnd, [&](std::int64_t line, std::string_view text) {
        if (StartsEvent(text)) {
            endStartsEvent_ = true;
            return false;
        }
        end = line + 1;
        return true;
    });
    return end;
}

bool EventColumns::SeveralLines(const LineBlock &block, const Unit &unit) const
{
    bool several = false;
    ForEachLine(block, unit.First + 1, unit.End, [&](std::int64_t, std::string_view text) {
        several = !text.empty();
        return !several;
    });
    return several;
}

unsigned EventColumns::TakeUnit(const LineBlock &block, const Unit &unit, unsigned wanted,
                                const RecordLayout *firstLayout)
{
    // An event of one line (blank lines after it add nothing) is that line.
    if (!unit.Event || !SeveralLines(block, unit)) {
        RecordLayout scanned;
        if (!firstLayout)
            scanned.Scan(text::Trim(block.Line(unit.First)));
        const RecordLayout &layout = firstLayout ? *firstLayout : scanned;
        const unsigned set = layout.Present() & wanted;
        // Visits the set bits from the lowest up: 0b10100 gives column 2, is cut to 0b10000, gives
        // column 4 and ends at zero.
        for (unsigned mask = set; mask != 0; mask &= mask - 1) {
            const int column = std::countr_zero(mask);
            columns_[column] = layout.Column(column);
        }
        return set;
    }
    record_.Start();
    ForEachLine(block, unit.First, unit.End, [&](std::int64_t, std::string_view text) {
        record_.AddLine(text);
        return true;
    });
    const unsigned set = record_.Present() & wanted;
    for (unsigned mask = set; mask != 0; mask &= mask - 1) {
        const int column = std::countr_zero(mask);
        // Copied, because record_ is started afresh for the next unit, perhaps within the same
        // Advance, while this column must keep its value.
        owned_[column] = record_.Column(column);
        columns_[column] = owned_[column];
    }
    return set;
}

template <typename Visit>
void EventColumns::ForEachLine(const LineBlock &block, std::int64_t first, std::int64_t end,
                               Visit visit) const
{
    std::int64_t line = first;
    for (; line < end && line < block.EndLine(); ++line)
        if (!visit(line, text::Trim(block.Line(line))))
            return;
    if (line >= end || !log_ || line >= log_->Count())
        return;
    const std::unique_ptr<TwoStepLineSource> again =
        log_->ReadFrom(line, std::min(log_->ReadSize(), kRereadSize));
    while (line < end) {
        const LineBlock *next = again->NextBlock();
        if (!next)
            return;
        // A block that begins past the wanted line leaves a gap, so the lines no longer follow on
        // from the block in hand.
        if (next->FirstLine() > line)
            throw IoError(kLogFileChanged);
        for (; line < end && line < next->EndLine(); ++line)
            if (!visit(line, text::Trim(next->Line(line))))
                return;
    }
}
