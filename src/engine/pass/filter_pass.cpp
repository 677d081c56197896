#include "pass/filter_pass.h"

#include <bit>

#include "pass/event_columns.h"
#include "pass/pass_pace.h"
#include "pass/statement_pass.h"
#include "records/statement_lines.h"
#include "text/byte_text.h"
#include "text/letter_case.h"

FilterPass::FilterPass(PassContext context, PassOptions options, PassOutput &output)
    : ctx_(std::move(context)), given_(std::move(options)), output_(output),
      events_(std::make_unique<EventColumns>(ctx_.Log.get()))
{
}

FilterPass::~FilterPass() = default;

void FilterPass::Run()
{
    // Every run starts from scratch, also a second run of the same object.
    ctx_.Filtered.Clear(ctx_.Log);
    state_ = {};
    lastHandled_ = {};
    stoppedEarly_ = false;
    ranLines_ = false;
    ReadOptions();
    writer_.Start(options_);
    if (options_.WholeChk) {
        RunStatements();
        return;
    }
    if (NeedsNoLine()) {
        if (ctx_.GridMode)
            ctx_.LogEnd->ApplyTo(ctx_.Record, Letters());
        return;
    }

    line_.Line = -1;
    events_->Reset();
    ResetRecordState();
    // What a run given up left behind goes first: its thread reads from it.
    fileLines_.Close();
    lines_ = ctx_.Stream ? ctx_.Stream : &fileLines_.Open(*ctx_.Log);
    ReadLines();
}

bool FilterPass::CanResume(std::int64_t from) const
{
    const bool commentShownAtEnd = options_.CommentsChk && !state_.PendingComment.Empty();
    if (!ranLines_ || stoppedEarly_ || ctx_.Stream || commentShownAtEnd ||
        from >= ctx_.Log->Count())
        return false;
    return !ctx_.GridMode || statement_lines::StartsEvent(text::Trim((*ctx_.Log)[from]));
}

void FilterPass::Resume(std::int64_t from)
{
    ranLines_ = false;
    // The tree the run before built or took holds the lines before these.
    ctx_.BuildUsers = true;
    fullLayouts_ = ctx_.GridMode;
    skipping_ = false;
    // The record the import read at the log's end is its end no longer.
    ctx_.LogEnd = nullptr;
    fileLines_.Close();
    lines_ = &fileLines_.Open(*ctx_.Log, from);
    ReadLines();
}

void FilterPass::ReadLines()
{
    block_ = nullptr;
    bool stopped = false;
    try {
        while (NextLine()) {
            if (HandleLine() == Step::Stop) {
                stopped = true;
                break;
            }
            Pause();
        }
        Out();
        writer_.WriteTrailingComment({lastHandled_, state_.PendingComment.Line});
    } catch (...) {
        StoreRecord();
        throw;
    }
    StoreRecord();
    stoppedEarly_ = stopped;
    // The tree lists every user of the log, and the timeline counts it whole,
    // even when the display filled up.
    if (stopped && (ctx_.BuildUsers || times_.Counting()))
        ReadRemainingLines();
    block_ = nullptr;
    lines_ = nullptr;
    fileLines_.Close();
    ranLines_ = true;
}

// Whole statements go their own way, so the line-by-line pass stays as fast
// as it is without them.
void FilterPass::RunStatements()
{
    StatementPass pass(ctx_, judge_, times_, writer_, output_);
    try {
        pass.Run();
    } catch (...) {
        linesRead_ = pass.LinesRead();
        throw;
    }
    linesRead_ = pass.LinesRead();
    stoppedEarly_ = pass.StoppedEarly();
}

// Moves line_ to the next line of the log, reading the next block when this
// one is used up; false after the last line.
bool FilterPass::NextLine()
{
    for (;;) {
        while (!block_ || next_ == block_->EndLine()) {
            if (block_)
                LeaveBlock();
            block_ = lines_->NextBlock();
            if (!block_)
                return false;
            next_ = nextPrepared_ = block_->FirstLine();
            times_.StartBlock(*block_, ctx_.GridMode);
        }
        if (skipping_)
            next_ = NextLineWorthALook();
        if (next_ < block_->EndLine())
            break;
    }
    Prepare(next_++);
    return true;
}

// Nothing may point into a block once the next one is read: the record takes
// the columns, and the comment lines still needed are copied.
void FilterPass::LeaveBlock()
{
    StoreRecord();
    ResetRecordState();
    const auto keep = [](std::string_view &text, std::string &copy) {
        if (text.data() != copy.data())
            copy.assign(text);
        text = copy;
    };
    keep(state_.PendingComment.Text, pendingText_);
    keep(lastHandled_, lastHandledText_);
}

PassOutput &FilterPass::Out()
{
    StoreRecord();
    return output_;
}

void FilterPass::ReadOptions()
{
    judge_.Start(given_, ctx_.BuildUsers, Letters());
    times_ = PassTimes(ctx_.Times, options_);
    fullLayouts_ = ctx_.GridMode && (ctx_.BuildUsers || judge_.UserFilterInForce() ||
                                     !options_.DateText.empty() || times_.InUse());
    skipping_ = CanSkipLines();
    skip_.Set(skipping_ ? judge_.Include().RequiredTexts() : std::vector<std::string>());
    noLineCanPass_ = NoLineCanPass();
    skipping_ = noLineCanPass_ || (skipping_ && !skip_.FindsEveryLine());
}

void FilterPass::Pause()
{
    if (PauseDueAfter(line_.Line))
        OfferPause(Out(), line_.Line, linesRead_);
}

// Only what every line needs is done here. Nothing is upper-cased: the tests
// compare the line as its upper-case copy would be, and only the Users tree
// takes a copy. Of a tab-delimited line only the fields up to "Command" are
// looked for, which classify it; the record follows the lines when something
// reads it (see Columns).
void FilterPass::Prepare(std::int64_t line)
{
    line_.Line = line;
    line_.LineText = text::Trim(block_->Line(line));
    if (ctx_.GridMode && line > nextPrepared_)
        CatchUpHead(line);
    nextPrepared_ = line + 1;
    if (ctx_.GridMode) {
        // The whole line when the filters will read the record anyway.
        layoutFull_ = fullLayouts_;
        layout_.Scan(line_.LineText,
                     layoutFull_ ? RecordLayout::kFieldsRead : RecordLayout::kFieldsToCommand);
        for (const int column : {kCommandCol, kTypeCol}) {
            if (layout_.Present() >> column & 1u) {
                head_[column == kTypeCol] = layout_.Column(column);
                headFromLog_ |= 1u << column;
            }
        }
    }
}

// The "Command" or "Type" column as the current line leaves the record.
std::string_view FilterPass::HeadColumn(int column) const
{
    if (headFromLog_ >> column & 1u)
        return head_[column == kTypeCol];
    return ctx_.Record.RecordCols[column];
}

// The record's columns as reading every line in turn would have left them
// after the current line: "Type" and "Command" as the line gives them, the
// others as its event does (EventColumns). They are brought up to date from
// the line they last were, by walking back over the lines since then until
// every column is found; each line is so split at most once, and only when
// something reads the record. Those lines are all in the current block:
// leaving a block brings the columns up to date.
const std::array<std::string_view, kGridColumns> &FilterPass::Columns()
{
    constexpr unsigned kAll = (1u << kGridColumns) - 1;
    if (columnsLine_ == line_.Line)
        return columns_;
    const unsigned fromEvents = TakeEventColumns();
    unsigned found = EventColumns::kColumns;
    RecordLayout scanned;
    for (std::int64_t line = line_.Line; line > columnsLine_ && found != kAll; --line) {
        const bool current = line == line_.Line;
        if (!current || !layoutFull_)
            scanned.Scan(current ? line_.LineText : text::Trim(block_->Line(line)));
        const RecordLayout &layout = current && layoutFull_ ? layout_ : scanned;
        for (unsigned mask = layout.Present() & ~found; mask != 0; mask &= mask - 1) {
            const int column = std::countr_zero(mask);
            columns_[column] = layout.Column(column);
        }
        found |= layout.Present();
    }
    found = (found & ~EventColumns::kColumns) | fromEvents;
    columnsLine_ = line_.Line;
    unstored_ |= found;
    fromRecord_ &= ~found;
    return columns_;
}

unsigned FilterPass::TakeEventColumns()
{
    if (!block_)
        return 0;
    const unsigned set = events_->Advance(*block_, line_.Line, layoutFull_ ? &layout_ : nullptr);
    for (unsigned mask = set; mask != 0; mask &= mask - 1) {
        const int column = std::countr_zero(mask);
        columns_[column] = events_->Column(column);
    }
    return set;
}

// Points the columns that no line has set yet at the record.
void FilterPass::ReadRecord()
{
    for (int column = 0; column < kGridColumns; ++column)
        if (fromRecord_ >> column & 1u)
            columns_[column] = ctx_.Record.RecordCols[column];
}

void FilterPass::ResetRecordState()
{
    columnsLine_ = line_.Line;
    unstored_ = 0;
    fromRecord_ = (1u << kGridColumns) - 1;
    headFromLog_ = 0;
    ReadRecord();
}

void FilterPass::StoreRecord()
{
    if (!ctx_.GridMode)
        return;
    Columns();
    for (unsigned mask = unstored_; mask != 0; mask &= mask - 1) {
        const int column = std::countr_zero(mask);
        ctx_.Record.RecordCols[column].assign(columns_[column]);
        text::UpperCase(columns_[column], ctx_.Record.RecordColsUpper[column], Letters());
    }
    unstored_ = 0;
}

LineClass FilterPass::Classify(ClassifyState &state)
{
    if (!ctx_.GridMode)
        return ClassifyLine(options_, false, line_, line_.LineText, {}, state);
    return ClassifyLine(options_, true, line_, HeadColumn(kCommandCol), HeadColumn(kTypeCol),
                        state);
}

FilterPass::Step FilterPass::HandleLine()
{
    const LineClass c = Classify(state_);
    if (ctx_.BuildUsers)
        AddUsersOf(c);
    if (ctx_.TellEventHeaders && writing_ && c.IsComment && IsEventHeader(line_.LineText))
        Out().MeetEventHeader(line_.Line, line_.LineText);
    if (times_.InUse())
        StartEvent(c);

    bool selected = Judge(c);
    if (times_.RangeInForce())
        selected = selected && times_.CurrentInRange();
    if (selected)
        times_.Selected();

    lastHandled_ = line_.LineText;
    if (!writing_)
        return Step::Next;
    if (selected && Write(c) == Step::Stop)
        return Step::Stop;
    if (!c.IsComment)
        state_.PendingComment = {};

    if (writer_.FoundCountDue())
        Out().ShowFoundCount(writer_.FoundCount());
    return Step::Next;
}

// The line that begins an event: in the text form a comment line with a
// time, in the tab form a line with its own "Date/Time".
void FilterPass::StartEvent(const LineClass &c)
{
    if (!ctx_.GridMode) {
        if (c.IsComment)
            if (const std::string_view time = CommentEventTime(line_.LineText); !time.empty())
                times_.StartEvent(time);
        return;
    }
    if (layout_.Present() >> kDateTimeCol & 1u)
        times_.StartEvent(layout_.Column(kDateTimeCol));
}

void FilterPass::AddUsersOf(const LineClass &c)
{
    if (ctx_.GridMode)
        usersFeed_.AddRecord(ctx_.Users, Columns(), Letters());
    else if (c.FeedsUsers)
        usersFeed_.AddKey(ctx_.Users, line_.LineText, Letters());
}

bool FilterPass::Judge(const LineClass &c)
{
    bool selected = judge_.PassTexts(
        c, c.Selected, [&](const LineMatcher &text) { return text.Matches(line_.LineText); });
    if (ctx_.GridMode)
        return judge_.PassRecordFilters(
            selected, [&]() -> const auto & { return Columns(); });
    selected = judge_.ApplyHeaderRule(c, selected, false);
    return judge_.TakeCommentLine(c, selected, line_.LineText);
}

FilterPass::Step FilterPass::Write(const LineClass &c)
{
    Out();
    if (writer_.Begin(state_.PreviousComment) == Step::Stop)
        return Step::Stop;
    if (!writer_.PastStart())
        return Step::Next;
    const auto thisLine = [&](std::int64_t, std::int64_t, auto take) {
        take(line_.Line, line_.LineText);
    };
    if (writer_.WriteUnit(line_.Line, line_.Line + 1, ctx_.GridMode ? &ctx_.Record : nullptr,
                          thisLine) == Step::Stop)
        return Step::Stop;
    writer_.End();
    // A comment line shown as a line of its own is no header for the next.
    if (c.IsComment)
        state_.PendingComment = {};
    return Step::Next;
}

// After the output filled up, the lines left still feed the Users tree and
// the timeline: they are read on and judged, and nothing more is written.
// The record is the window's and carries into the next pass: it is kept as
// the stop left it.
void FilterPass::ReadRemainingLines()
{
    const TraceRecord kept = ctx_.Record;
    ClassifyState scratch;
    writing_ = false;
    const auto restore = [&] {
        writing_ = true;
        ctx_.Record = kept;
        ResetRecordState();
    };
    try {
        while (NextLine()) {
            if (times_.Counting())
                HandleLine();
            else
                AddUsersOf(Classify(scratch));
            Pause();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}
