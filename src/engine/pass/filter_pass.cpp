#include "pass/filter_pass.h"

#include <bit>

#include "pass/statement_pass.h"
#include "store/io_error.h"
#include "store/read_ahead.h"
#include "text/byte_text.h"
#include "text/letter_case.h"

namespace {

constexpr std::int64_t kFoundStep = 100;

} // namespace

FilterPass::FilterPass(PassContext context, FilterOptionsSource &options, PassOutput &output)
    : ctx_(std::move(context)), source_(options), output_(output)
{
}

void FilterPass::Run()
{
    // Every run starts from scratch, also a second run of the same object.
    ctx_.Filtered.Clear(ctx_.Log);
    selection_ = ctx_.Selection && !ctx_.BuildUsers ? UsersSelection(*ctx_.Selection, Letters())
                                                    : UsersSelection();
    state_ = {};
    lastHandled_ = {};
    headerPassed_ = true;
    foundCount_ = shownCount_ = matchNumber_ = lastFoundShown_ = 0;
    ReadOptions();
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
    ResetRecordState();
    // What a run given up left behind goes first: its thread reads from it.
    readAhead_.reset();
    ownLines_.reset();
    if (ctx_.Stream) {
        lines_ = ctx_.Stream;
    } else {
        ownLines_ = ctx_.Log->ReadFrom(0);
        lines_ = ownLines_.get();
        // A log of more than one block is read on a second core meanwhile.
        if (ctx_.Log->Size() > BlockReader::kReadSize) {
            readAhead_ = std::make_unique<ReadAheadLines>(*ownLines_);
            lines_ = readAhead_.get();
        }
    }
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
        EndStep();
    } catch (...) {
        StoreRecord();
        throw;
    }
    StoreRecord();
    // The tree lists every user of the log, and the timeline counts it whole,
    // even when the display filled up.
    if (stopped && (ctx_.BuildUsers || times_.Counting()))
        ReadRemainingLines();
    block_ = nullptr;
    lines_ = nullptr;
    readAhead_.reset();
    ownLines_.reset();
}

// Whole statements go their own way, so the line-by-line pass stays as fast
// as it is without them.
void FilterPass::RunStatements()
{
    StatementPass pass(ctx_, {options_, include_, exclude_, selection_, userFilterInForce_, times_},
                       output_);
    const auto takeCounts = [&] {
        foundCount_ = pass.FoundCount();
        shownCount_ = pass.ShownCount();
        linesRead_ = pass.LinesRead();
    };
    try {
        pass.Run();
    } catch (...) {
        takeCounts();
        throw;
    }
    takeCounts();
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
    options_ = source_.CurrentOptions();
    include_.Update(options_.IncludeText, options_.RegexChk, Letters());
    exclude_.Update(options_.ExcludeText, options_.RegexChk, Letters());
    userFilterInForce_ = !ctx_.BuildUsers && source_.UsersNodeSelected();
    times_ = PassTimes(ctx_.Times, options_);
    fullLayouts_ = ctx_.GridMode && (ctx_.BuildUsers || userFilterInForce_ ||
                                     !options_.DateText.empty() || times_.InUse());
    skipping_ = CanSkipLines();
    skip_.Set(skipping_ ? include_.RequiredTexts() : std::vector<std::string>());
    noLineCanPass_ = NoLineCanPass();
    skipping_ = noLineCanPass_ || (skipping_ && !skip_.FindsEveryLine());
}

void FilterPass::Pause()
{
    if (line_.Line % kPauseEvery != kPauseEvery - 1)
        return;
    if (Out().OfferPause() == PassOutput::Pause::Cancel) {
        linesRead_ = line_.Line + 1;
        throw OperationCancelled();
    }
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
    upperReady_ = false;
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

std::string_view FilterPass::UpperLine()
{
    if (!upperReady_) {
        text::UpperCase(line_.LineText, upper_, Letters());
        upperReady_ = true;
    }
    return upper_;
}

// The "Command" or "Type" column as the current line leaves the record.
std::string_view FilterPass::HeadColumn(int column) const
{
    if (headFromLog_ >> column & 1u)
        return head_[column == kTypeCol];
    return ctx_.Record.RecordCols[column];
}

// The record's columns as splitting every line in turn would have left them
// after the current line. They are brought up to date from the line they last were, by walking
// back over the lines since then until every column is found; each line is so
// split at most once, and only when something reads the record. Those lines
// are all in the current block: leaving a block brings the columns up to date.
const std::array<std::string_view, kGridColumns> &FilterPass::Columns()
{
    constexpr unsigned kAll = (1u << kGridColumns) - 1;
    if (columnsLine_ == line_.Line)
        return columns_;
    unsigned found = 0;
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
    columnsLine_ = line_.Line;
    unstored_ |= found;
    fromRecord_ &= ~found;
    return columns_;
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
    if (times_.InUse())
        StartEvent(c);

    bool selected = PassesTextFilters(c, c.Selected);
    if (!ctx_.GridMode)
        selected = ApplyHeaderRule(c, selected);
    selected = ApplyUserAndDateFilters(c, selected);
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

    if (foundCount_ > 0 && foundCount_ % kFoundStep == 0 && foundCount_ != lastFoundShown_) {
        Out().ShowFoundCount(foundCount_);
        lastFoundShown_ = foundCount_;
    }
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
    if (ctx_.GridMode) {
        if (Columns()[kDbUserCol].empty())
            return;
        BuildRecordUserKey(Columns(), scratch_, Letters());
        ctx_.Users.AddLineToUsers(scratch_);
    } else if (c.FeedsUsers) {
        ctx_.Users.AddLineToUsers(UpperLine());
    }
}

// Include and exclude texts. A tab-delimited comment line that has a kind is
// kept away by either.
bool FilterPass::PassesTextFilters(const LineClass &c, bool selected)
{
    const bool commentWithKind = c.IsComment && c.KindMatched;
    if (!include_.Empty())
        selected = selected && !commentWithKind && include_.Matches(line_.LineText);
    if (!exclude_.Empty())
        selected = selected && !commentWithKind && !exclude_.Matches(line_.LineText);
    return selected;
}

// Text form: while the user or date filter is on, a statement line takes the
// verdict of the comment line before it, and only the first line after that
// comment line can pass.
bool FilterPass::ApplyHeaderRule(const LineClass &c, bool selected)
{
    if (c.IsComment) {
        headerPassed_ = true;
        return selected;
    }
    if (userFilterInForce_ || !options_.DateText.empty()) {
        selected = selected && headerPassed_;
        headerPassed_ = false;
        return selected;
    }
    headerPassed_ = true;
    return selected;
}

bool FilterPass::ApplyUserAndDateFilters(const LineClass &c, bool selected)
{
    const std::string &date = options_.DateText;
    if (ctx_.GridMode) {
        if (userFilterInForce_ && !selection_.SelectedUser().empty())
            selected = selected && selection_.MatchesFields(Columns(), scratch_);
        if (!date.empty())
            selected = selected && text::ContainsInUpper(Columns()[kDateTimeCol], date);
        return selected;
    }
    if (!c.IsComment || (!userFilterInForce_ && date.empty()))
        return selected;
    headerPassed_ =
        CommentHeaderPasses(line_.LineText, userFilterInForce_ ? &selection_ : nullptr, date);
    return selected && headerPassed_;
}

bool CommentHeaderPasses(std::string_view lineText, const UsersSelection *selection,
                         std::string_view date)
{
    if (selection && !selection->MatchesCommentText(lineText))
        return false;
    // The date stands in the 22 characters after "-- ".
    return date.empty() || text::ContainsInUpper(text::Copy(lineText, 4, 22), date);
}

FilterPass::Step FilterPass::WriteTextLine(std::int64_t line, std::string_view text)
{
    if (Out().AddTextLine(line, text) > shownCount_) {
        ++shownCount_;
        return Step::Next;
    }
    return options_.ScreenStopChk ? Step::Stop : Step::Next;
}

// The full box refused the line or row of FilteredLines' entry `entry`: it
// begins the next page, and the save leaves it out.
FilterPass::Step FilterPass::StopBefore(std::int64_t entry)
{
    ctx_.Filtered.EndSavedAt(entry);
    return Step::Stop;
}

FilterPass::Step FilterPass::Write(const LineClass &c)
{
    ++matchNumber_;
    const CommentRef header = state_.PreviousComment;
    if (options_.StartLine < matchNumber_ && options_.CommentsChk && !header.Empty()) {
        const std::int64_t entry = ctx_.Filtered.Count();
        ctx_.Filtered.Add(header.Line);
        Out().EnterLine(header.Line, header.Text);
        if (WriteTextLine(header.Line, header.Text) == Step::Stop)
            return StopBefore(entry);
        ++foundCount_;
        ++matchNumber_;
    }
    if (options_.StartLine >= matchNumber_)
        return Step::Next;

    const std::int64_t entry = ctx_.Filtered.Count();
    ctx_.Filtered.Add(line_.Line);
    Out().EnterLine(line_.Line, line_.LineText);
    if (ctx_.GridMode) {
        Out().SetGridRow(shownCount_ + 1, ctx_.Record, line_);
        // The grid is full once it holds 500 data rows besides its header.
        if (shownCount_ + 2 > kMaxGridRows && options_.ScreenStopChk)
            return StopBefore(entry);
        ++shownCount_;
    } else if (WriteTextLine(line_.Line, line_.LineText) == Step::Stop) {
        return StopBefore(entry);
    }
    ++foundCount_;
    // A comment line shown as a line of its own is no header for the next.
    if (c.IsComment)
        state_.PendingComment = {};
    return Step::Next;
}

// A comment line left pending at the end is shown after the lines, outside
// FilteredLines, and counted only when the box takes it.
void FilterPass::EndStep()
{
    if (!options_.CommentsChk || state_.PendingComment.Empty())
        return;
    if (Out().AddTextLine(state_.PendingComment.Line, lastHandled_) > shownCount_) {
        ++shownCount_;
        ++foundCount_;
    }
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
