/*
 * Numbers the units that passed and counts those found and shown. A unit goes through Begin, then
 * WriteUnit if PastStart holds, then End. When the output stops the pass, the entry it refused
 * marks where the saved lines end.
 */
#include "pass/unit_writer.h"

namespace {

// How often the found count is told while a pass runs.
constexpr std::int64_t kFoundStep = 100;

} // namespace

void UnitWriter::Start(const FilterOptions &options)
{
    options_ = &options;
    matchNumber_ = foundCount_ = shownCount_ = lastFoundTold_ = 0;
    headerWritten_ = false;
}

UnitWriter::Step UnitWriter::Begin(const CommentRef &header)
{
    ++matchNumber_;
    headerWritten_ = false;
    if (!PastStart() || !options_->CommentsChk || header.Empty())
        return Step::Next;
    // Taken before Add, so it is the index of the header's own entry, which StopBefore needs if
    // the output stops here.
    const std::int64_t entry = filtered_.Count();
    filtered_.Add(header.Line);
    output_.EnterLine(header.Line, header.Text);
    bool refused = false;
    if (ToBox(header.Line, header.Text, refused) == Step::Stop)
        return StopBefore(entry);
    shownCount_ += refused ? 0 : 1;
    ++foundCount_;
    // The header used up the number given above, so its unit takes the next one: with StartLine 0,
    // the first header is 1 and its unit 2.
    ++matchNumber_;
    headerWritten_ = true;
    return Step::Next;
}

bool UnitWriter::FoundCountDue()
{
    // The count can stay at 200 over several calls; lastFoundTold_ keeps it from being told again.
    if (foundCount_ == 0 || foundCount_ % kFoundStep != 0 || foundCount_ == lastFoundTold_)
        return false;
    lastFoundTold_ = foundCount_;
    return true;
}

void UnitWriter::WriteTrailingComment(const CommentRef &pending)
{
    if (!options_->CommentsChk || pending.Empty())
        return;
    if (output_.AddTextLine(pending.Line, pending.Text) == PassOutput::Taken::Shown) {
        ++shownCount_;
        ++foundCount_;
    }
}

UnitWriter::Step UnitWriter::ToBox(std::int64_t line, std::string_view text, bool &refused)
{
    switch (output_.AddTextLine(line, text)) {
    case PassOutput::Taken::Shown:
        return Step::Next;
    case PassOutput::Taken::NotShown:
        refused = true;
        return Step::Next;
    case PassOutput::Taken::Stop:
        break;
    }
    refused = true;
    return Step::Stop;
}

UnitWriter::Step UnitWriter::StopBefore(std::int64_t entry)
{
    filtered_.EndSavedAt(entry);
    return Step::Stop;
}
