// The statement pass's fast path. When a statement can pass only by holding
// the include text in one of its lines (or its header), and one that does not
// pass leaves nothing behind but the record's columns, the pass goes from the
// start of a statement straight to the start of the last one before the next
// line that may hold the text.
#include "pass/statement_pass.h"

#include "pass/filter_pass.h"
#include "pass/pass_pace.h"
#include "records/statement_lines.h"
#include "text/byte_text.h"

// What a statement that does not pass may leave behind, and when it matters:
// the pending comment (headers, the end step), the header verdict (the text
// form's user and date filters), the Users tree. A comment line that heads a
// statement is a line of the search like any other. The record takes the
// events passed over when something reads it (statement_pass_record.cpp).
bool StatementPass::CanSkipUnits() const
{
    const bool headerRule =
        !ctx_.GridMode && (judge_.UserFilterInForce() || !options_.DateText.empty());
    // The search also serves expressions and Unicode logs (RequiredTexts), as
    // in the line pass; statements take it only where it has been tried
    // against the plain statement rule: a literal text on an ASCII log.
    return !judge_.Include().Empty() && !judge_.Include().IsRegex() &&
           ctx_.Log->Letters() == LetterCase::Ascii && !ctx_.BuildUsers && !options_.CommentsChk &&
           !headerRule && !times_.InUse() && !ctx_.TellEventHeaders;
}

// Whether a line (trimmed) ends the statement in hand and begins the next
// unit: a comment or "go" line (text form), an event line (tab-delimited).
bool StatementPass::StartsUnit(std::string_view text) const
{
    if (ctx_.GridMode)
        return statement_lines::StartsEvent(text);
    return IsCommentLine(text) || statement_lines::IsGoLine(text);
}

// At the start of a unit: the statement before it is judged, then the units
// from here up to the last one that begins before the next line that may hold
// the text are passed over, the pass going on from the start of that one.
// Their lines hold no text (nor does a comment line among them, the header of
// the statement after it), so none of them passes. The search ends at the
// next line where the pass offers a pause, which is so handled, and within
// the block.
StatementPass::Step StatementPass::SkipUnitsWithoutTheText()
{
    if (Flush() == Step::Stop)
        return Step::Stop;
    const std::int64_t from = line_.Line;
    const std::int64_t last = std::min(from | (kPauseEvery - 1), block_->EndLine() - 1);
    const std::int64_t candidate = skip_.NextCandidate(*block_, from, last);
    const std::int64_t resume = LastUnitStart(from, candidate);
    if (resume == from)
        return Step::Next;
    if (ctx_.GridMode)
        recordDue_ = resume;
    next_ = resume;
    NextLine();
    return Step::Next;
}

// The last line in [from, to] that starts a unit; `from` does.
std::int64_t StatementPass::LastUnitStart(std::int64_t from, std::int64_t to) const
{
    for (std::int64_t line = to; line > from; --line)
        if (StartsUnit(text::Trim(block_->Line(line))))
            return line;
    return from;
}
