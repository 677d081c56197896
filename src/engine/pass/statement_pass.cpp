#include "pass/statement_pass.h"

#include "pass/filter_pass.h"
#include "pass/pass_pace.h"
#include "records/statement_lines.h"
#include "store/io_error.h"
#include "text/byte_text.h"
#include "text/letter_case.h"

namespace {

// A unit begun in an earlier block is read again from its start: most are a
// few lines, so the reads are short.
constexpr std::size_t kRereadSize = std::size_t{64} << 10;
// Enough of a statement's first line for the longest keyword and its blank.
constexpr std::size_t kHeadBytes = 8;

// The start of a statement as its kind is read: the line end after its first
// line counts as a blank, so "SELECT" alone on its line begins a SELECT.
// `head` is the first line, or its first bytes.
std::string KindSubject(std::string_view head, bool moreLines)
{
    std::string subject(head.substr(0, kHeadBytes));
    if (moreLines && subject.size() < kHeadBytes)
        subject += ' ';
    return subject;
}

} // namespace

StatementPass::StatementPass(PassContext &context, UnitJudge &judge, PassTimes &times,
                             UnitWriter &writer, PassOutput &output)
    : ctx_(context), judge_(judge), options_(judge.Options()), times_(times), writer_(writer),
      output_(output)
{
}

StatementPass::~StatementPass() = default;

void StatementPass::Run()
{
    lines_ = &fileLines_.Open(*ctx_.Log);
    skipping_ = CanSkipUnits();
    skip_.Set(skipping_ ? judge_.Include().RequiredTexts() : std::vector<std::string>());
    bool stopped = false;
    try {
        while (!stopped && NextLine()) {
            if (skipping_ && StartsUnit(line_.LineText))
                stopped = SkipUnitsWithoutTheText() == Step::Stop;
            if (!stopped)
                stopped = HandleLine() == Step::Stop;
            if (!stopped)
                Pause();
        }
        if (!stopped)
            stopped = Flush() == Step::Stop;
        stoppedEarly_ = stopped;
        Out();
        writer_.WriteTrailingComment(state_.PendingComment);
        // The tree lists every user of the log, and the timeline counts it
        // whole, even when the display filled up.
        if (stopped && (ctx_.BuildUsers || times_.Counting()))
            CollectRemainingUsers();
    } catch (...) {
        FinishRecord();
        throw;
    }
    FinishRecord();
    block_ = nullptr;
    lines_ = nullptr;
    fileLines_.Close();
}

bool StatementPass::NextLine()
{
    while (!block_ || next_ == block_->EndLine()) {
        if (atEnd_)
            return false;
        if (block_)
            LeaveBlock();
        block_ = lines_->NextBlock();
        if (!block_) {
            atEnd_ = true;
            return false;
        }
        next_ = block_->FirstLine();
        times_.StartBlock(*block_, ctx_.GridMode);
    }
    line_.Line = next_++;
    line_.LineText = text::Trim(block_->Line(line_.Line));
    return true;
}

// Nothing may point into a block once the next one is read: the record
// takes the events due, and an event still open is split.
void StatementPass::LeaveBlock()
{
    if (ctx_.GridMode) {
        UpdateRecord();
        if (unit_.Open && !unitSplit_)
            SplitOpenUnit();
    }
    CommentRef &pending = state_.PendingComment;
    if (pending.Text.data() != pendingText_.data())
        pendingText_.assign(pending.Text);
    pending.Text = pendingText_;
    block_ = nullptr;
}

void StatementPass::Pause()
{
    if (PauseDueAfter(line_.Line))
        OfferPause(Out(), line_.Line, linesRead_);
}

StatementPass::Step StatementPass::HandleLine()
{
    lineHandled_ = false;
    return ctx_.GridMode ? HandleTabLine() : HandleTextLine();
}

StatementPass::Step StatementPass::HandleTextLine()
{
    const std::string_view text = line_.LineText;
    const bool comment = IsCommentLine(text);
    if (comment || statement_lines::IsGoLine(text)) {
        if (Flush() == Step::Stop)
            return Step::Stop;
        return ProcessLine(comment ? Shape::Comment : Shape::Go);
    }
    if (text.empty() && !unit_.Open)
        return ProcessLine(Shape::Blank);
    if (!unit_.Open)
        OpenUnit();
    AddToUnit();
    lineHandled_ = true;
    return Step::Next;
}

StatementPass::Step StatementPass::HandleTabLine()
{
    if (statement_lines::StartsEvent(line_.LineText)) {
        if (Flush() == Step::Stop)
            return Step::Stop;
        OpenUnit();
    } else if (!unit_.Open) {
        // Lines before the first event stand alone.
        return ProcessLine(Shape::Line);
    }
    AddToUnit();
    lineHandled_ = true;
    return Step::Next;
}

void StatementPass::OpenUnit()
{
    unit_.Kind = Shape::Statement;
    unit_.Open = true;
    unit_.First = unit_.TextEnd = line_.Line;
    unit_.Head.assign(line_.LineText.substr(0, kHeadBytes));
    unit_.IncludeHit = unit_.ExcludeHit = false;
    unitSplit_ = false;
}

void StatementPass::AddToUnit()
{
    const std::string_view text = line_.LineText;
    if (ctx_.GridMode && line_.Line == unit_.First)
        ReadUnitHead();
    else if (unitSplit_)
        record_.AddLine(text);
    if (line_.Line == unit_.First) {
        // The texts are looked for only in a statement its kind may select,
        // as the line-by-line pass looks only in selected lines.
        unit_.Matching = judge_.MatchesTexts() && MayBeSelected();
        if (unit_.Matching && !ctx_.GridMode && headerAdjacent_)
            MatchLine(header_);
    }
    if (!text.empty()) {
        // Blank lines inside the statement count as lines of it; those at
        // its end only once something follows them.
        if (unit_.Matching && unit_.TextEnd < line_.Line)
            MatchLine({});
        if (unit_.Matching)
            MatchLine(text);
        unit_.TextEnd = line_.Line + 1;
    }
    unit_.End = line_.Line + 1;
}

// Whether the kind boxes can select the statement begun on this line,
// whichever way it goes on.
bool StatementPass::MayBeSelected() const
{
    std::string_view head = unit_.Head;
    std::string_view type;
    if (ctx_.GridMode) {
        // Its "Command", and so its kind, may come on a later line.
        if (unitSplit_)
            return true;
        head = commandHead_;
        type = unitType_;
    }
    LineView view = line_;
    view.LineText = unit_.Head;
    for (const bool moreLines : {false, true}) {
        ClassifyState scratch = state_;
        if (ClassifyLine(options_, ctx_.GridMode, view, KindSubject(head, moreLines), type, scratch)
                .Selected)
            return true;
    }
    return false;
}

void StatementPass::MatchLine(std::string_view text)
{
    if (!unit_.IncludeHit && !judge_.Include().Empty())
        unit_.IncludeHit = judge_.Include().Matches(text);
    if (!unit_.ExcludeHit && !judge_.Exclude().Empty())
        unit_.ExcludeHit = judge_.Exclude().Matches(text);
}

// Judges and writes the statement in hand, if any.
StatementPass::Step StatementPass::Flush()
{
    if (!unit_.Open)
        return Step::Next;
    unit_.Open = false;
    return Process();
}

// The current line as a unit of its own.
StatementPass::Step StatementPass::ProcessLine(Shape kind)
{
    unit_.Kind = kind;
    unit_.First = line_.Line;
    unit_.TextEnd = unit_.End = line_.Line + 1;
    unit_.Head.assign(line_.LineText.substr(0, kHeadBytes));
    unit_.IncludeHit = unit_.ExcludeHit = false;
    if (ctx_.GridMode) {
        unitSplit_ = true;
        record_.Start();
        record_.AddLine(line_.LineText);
    }
    lineHandled_ = true;
    const Step step = Process();
    if (kind == Shape::Comment) {
        headerAdjacent_ = true;
        if (judge_.MatchesTexts())
            header_.assign(line_.LineText);
    } else if (kind == Shape::Go) {
        headerAdjacent_ = false;
    }
    return step;
}

StatementPass::Step StatementPass::Process()
{
    if (ctx_.GridMode)
        TakeUnitHead();
    const LineClass c = Classify();
    if (ctx_.BuildUsers)
        AddUsersOf(c);
    if (unit_.Kind == Shape::Statement)
        headerAdjacent_ = false;
    if (collecting_ && !times_.Counting())
        return Step::Next;
    if (ctx_.TellEventHeaders && !collecting_ && unit_.Kind == Shape::Comment &&
        IsEventHeader(line_.LineText))
        Out().MeetEventHeader(line_.Line, line_.LineText);
    if (times_.InUse())
        StartEvent();

    bool selected = Filter(c);
    if (times_.RangeInForce())
        selected = selected && times_.CurrentInRange();
    if (selected)
        times_.Selected();
    if (collecting_)
        return Step::Next;
    if (selected && Write(c) == Step::Stop)
        return Step::Stop;
    // A blank line leaves the comment line before it pending.
    if (!c.IsComment && unit_.Kind != Shape::Blank)
        state_.PendingComment = {};
    if (writer_.FoundCountDue())
        Out().ShowFoundCount(writer_.FoundCount());
    return Step::Next;
}

LineClass StatementPass::Classify()
{
    const bool single = unit_.Kind != Shape::Statement;
    LineView view = line_;
    if (!single) {
        view.LineText = unit_.Head;
        view.Line = unit_.First;
    }
    if (!ctx_.GridMode) {
        const std::string subject = KindSubject(view.LineText, unit_.TextEnd > unit_.First + 1);
        return ClassifyLine(options_, false, view, subject, {}, state_);
    }
    // A command carried over from an earlier line is read as it stands.
    const std::string subject = commandFromUnit_
                                    ? KindSubject(commandHead_, commandContinues_)
                                    : KindSubject(ctx_.Record.RecordCols[kCommandCol], false);
    const std::string_view type =
        unitSplit_ ? std::string_view(ctx_.Record.RecordCols[kTypeCol]) : unitType_;
    return ClassifyLine(options_, true, view, subject, type, state_);
}

// The unit that begins an event: in the text form a comment line with a time,
// in the tab form an event with its "Date/Time".
void StatementPass::StartEvent()
{
    if (!ctx_.GridMode) {
        if (unit_.Kind == Shape::Comment)
            if (const std::string_view time = CommentEventTime(line_.LineText); !time.empty())
                times_.StartEvent(time);
        return;
    }
    if (unit_.Kind == Shape::Statement) {
        UpdateRecord();
        times_.StartEvent(ctx_.Record.RecordCols[kDateTimeCol]);
    }
}

bool StatementPass::Filter(const LineClass &c)
{
    // A line of its own is looked at only once it may pass.
    if (unit_.Kind != Shape::Statement && c.Selected && !(c.IsComment && c.KindMatched))
        MatchLine(line_.LineText);
    bool selected = judge_.PassTexts(c, c.Selected, [&](const LineMatcher &text) {
        return &text == &judge_.Include() ? unit_.IncludeHit : unit_.ExcludeHit;
    });
    if (ctx_.GridMode) {
        selected = judge_.PassRecordFilters(
            selected, [&]() -> const UnitJudge::Columns & { return RecordColumns(); });
    } else {
        selected = judge_.ApplyHeaderRule(c, selected, unit_.Kind == Shape::Blank);
        selected = judge_.TakeCommentLine(c, selected, line_.LineText);
    }
    if (ctx_.StatementFilter && selected)
        selected = unit_.Kind == Shape::Statement && (*ctx_.StatementFilter)(UnitText());
    return selected;
}

std::string_view StatementPass::UnitText()
{
    if (ctx_.GridMode) {
        UpdateRecord();
        return ctx_.Record.RecordCols[kCommandCol];
    }
    unitText_.clear();
    ForEachLine(unit_.First, unit_.End, [&](std::int64_t, std::string_view text) {
        unitText_.append(unitText_.empty() ? "" : "\n").append(text);
        return true;
    });
    return text::Trim(unitText_);
}

const UnitJudge::Columns &StatementPass::RecordColumns()
{
    UpdateRecord();
    for (int column = 0; column < kGridColumns; ++column)
        columns_[column] = ctx_.Record.RecordCols[column];
    return columns_;
}

void StatementPass::AddUsersOf(const LineClass &c)
{
    if (ctx_.GridMode)
        usersFeed_.AddRecord(ctx_.Users, RecordColumns(), ctx_.Log->Letters());
    else if (c.FeedsUsers)
        usersFeed_.AddKey(ctx_.Users, line_.LineText, ctx_.Log->Letters());
}

StatementPass::Step StatementPass::Write(const LineClass &c)
{
    const CommentRef header = state_.PreviousComment;
    Out();
    if (writer_.Begin(header) == Step::Stop)
        return Step::Stop;
    // Shown once: a blank line between it and the statement keeps it pending.
    if (writer_.HeaderWritten())
        state_.PendingComment = {};
    if (!writer_.PastStart())
        return Step::Next;
    const auto forEachLine = [this](std::int64_t first, std::int64_t end, auto take) {
        ForEachLine(first, end, take);
    };
    if (writer_.WriteUnit(unit_.First, unit_.End, ctx_.GridMode ? &ctx_.Record : nullptr,
                          forEachLine) == Step::Stop)
        return Step::Stop;
    if (unit_.Kind == Shape::Statement)
        output_.EndStatement(unit_.First, unit_.End, header.Text);
    writer_.End();
    // A comment line shown as a line of its own is no header for the next.
    if (c.IsComment)
        state_.PendingComment = {};
    return Step::Next;
}

// The unit's lines, trimmed, from the block in hand or, for a unit begun in
// an earlier block, read again from the log. `take` returns false to stop.
template <typename Take>
void StatementPass::ForEachLine(std::int64_t first, std::int64_t end, Take take)
{
    if (first == line_.Line && end == first + 1) {
        take(first, line_.LineText);
        return;
    }
    if (block_ && first >= block_->FirstLine()) {
        for (std::int64_t line = first; line < end; ++line)
            if (!take(line, text::Trim(block_->Line(line))))
                return;
        return;
    }
    const std::unique_ptr<LineSource> again =
        ctx_.Log->ReadFrom(first, std::min(ctx_.Log->ReadSize(), kRereadSize));
    std::int64_t line = first;
    while (line < end) {
        const LineBlock *block = again->NextBlock();
        if (!block || block->FirstLine() > line)
            throw IoError(kLogFileChanged);
        for (; line < end && line < block->EndLine(); ++line)
            if (!take(line, text::Trim(block->Line(line))))
                return;
    }
}

void StatementPass::CollectRemainingUsers()
{
    // The record is the window's and carries into the next pass: keep it as
    // the stop left it.
    UpdateRecord();
    const std::array<std::string, kGridColumns> kept = ctx_.Record.RecordCols;
    const auto restore = [&] {
        ctx_.Record.RecordCols = kept;
        recordLine_ = recordDue_;
    };
    collecting_ = true;
    try {
        if (!lineHandled_ && !atEnd_)
            HandleLine();
        while (NextLine()) {
            HandleLine();
            Pause();
        }
        Flush();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// The window's record is up to date whenever anything outside the pass can
// read it: the output is reached only through here.
PassOutput &StatementPass::Out()
{
    UpdateRecord();
    return output_;
}

// The record's upper-case columns follow its columns once, at the end.
void StatementPass::FinishRecord()
{
    if (!ctx_.GridMode)
        return;
    UpdateRecord();
    for (int column = 0; column < kGridColumns; ++column)
        text::UpperCase(ctx_.Record.RecordCols[column], ctx_.Record.RecordColsUpper[column],
                        ctx_.Log->Letters());
}
