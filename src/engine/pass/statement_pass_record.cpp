// The statement pass and the window's record, tab-delimited form. An event
// is split into the columns it sets only where that cannot wait: most often
// its kind is read from its first line alone, and its record, as those of the
// events passed over, is taken only when something reads the window's record
// (a row written, the user or date filter, the Users tree, the pause, the
// pass's end).
#include "pass/statement_pass.h"

#include <bit>

#include "pass/filter_pass.h"
#include "records/statement_lines.h"
#include "text/byte_text.h"

// The kind of an event is read from its first line, which most often holds
// its "Command"; an event whose first line does not is split.
void StatementPass::ReadUnitHead()
{
    StatementRecord::Head head;
    if (StatementRecord::ReadHead(line_.LineText, head)) {
        unitType_.assign(head.Type);
        commandHead_.assign(head.Command);
        endsInCommand_ = head.EndsInCommand;
        return;
    }
    unitSplit_ = true;
    record_.Start();
    record_.AddLine(line_.LineText);
}

// An event that runs on into the next block is split while its first lines
// are at hand.
void StatementPass::SplitOpenUnit()
{
    unitSplit_ = true;
    record_.Start();
    for (std::int64_t line = unit_.First; line < block_->EndLine(); ++line)
        record_.AddLine(text::Trim(block_->Line(line)));
}

// The kind of the event in hand, from its head or, once it is split, from
// its record, which then goes into the window's record at once. The record
// of an event not split becomes due.
void StatementPass::TakeUnitHead()
{
    if (!unitSplit_) {
        commandFromUnit_ = true;
        commandContinues_ = endsInCommand_ && unit_.TextEnd > unit_.First + 1;
        recordDue_ = unit_.End;
        return;
    }
    UpdateRecord();
    commandFromUnit_ = record_.Present() >> kCommandCol & 1u;
    commandHead_.assign(record_.CommandHead());
    commandContinues_ = record_.CommandContinues();
    record_.MoveInto(ctx_.Record);
    recordLine_ = recordDue_ = unit_.End;
}

// The record as the events in [first, end) of the block would have left it:
// each column from the latest of them that has it. They are read from the
// last one back until every column is found, most often in the last alone.
void StatementPass::CatchUpRecord(std::int64_t first, std::int64_t end)
{
    constexpr unsigned kAll = (1u << kGridColumns) - 1;
    unsigned found = 0;
    bool oneLine = true; // nothing but blank lines after the event's first
    for (std::int64_t start = end - 1; start >= first && found != kAll; --start) {
        const std::string_view text = text::Trim(block_->Line(start));
        if (!statement_lines::StartsEvent(text)) {
            oneLine = oneLine && text.empty();
            continue;
        }
        found |= TakeEventRecord(start, oneLine ? start + 1 : end, found);
        end = start;
        oneLine = true;
    }
}

// Takes the columns of the event of lines [first, end) that are not in
// `found` into the record; returns the columns it has. An event of one line
// is the line's split, taken without copies of its own.
unsigned StatementPass::TakeEventRecord(std::int64_t first, std::int64_t end, unsigned found)
{
    if (end == first + 1) {
        const RecordLayout layout(text::Trim(block_->Line(first)));
        for (unsigned mask = layout.Present() & ~found; mask != 0; mask &= mask - 1) {
            const int column = std::countr_zero(mask);
            ctx_.Record.RecordCols[column].assign(layout.Column(column));
        }
        return layout.Present();
    }
    skipped_.Start();
    for (std::int64_t line = first; line < end; ++line)
        skipped_.AddLine(text::Trim(block_->Line(line)));
    skipped_.MoveInto(ctx_.Record, ~found);
    return skipped_.Present();
}

// Takes the events due into the window's record.
void StatementPass::UpdateRecord()
{
    if (recordLine_ == recordDue_)
        return;
    CatchUpRecord(recordLine_, recordDue_);
    recordLine_ = recordDue_;
}
