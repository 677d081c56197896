#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pass/include_skip.h"
#include "pass/line_matcher.h"
#include "records/filter_options.h"
#include "records/line_classifier.h"
#include "records/trace_record.h"
#include "results/filtered_lines.h"
#include "store/log_lines.h"
#include "time/pass_times.h"
#include "users/users_tree.h"

// Where a pass writes what it finds: the window, or a test's recorder.
class PassOutput {
public:
    virtual ~PassOutput() = default;
    // Adds log line `line` (0-based), trimmed to `text`, at the end of the
    // text box and returns the box's line count afterwards; the count does
    // not grow when the box refuses the line.
    virtual std::int64_t AddTextLine(std::int64_t line, std::string_view text) = 0;
    // Writes the record into grid row `row` (1-based below the header row),
    // which becomes the grid's last row; `line` is the log line it was
    // written for.
    virtual void SetGridRow(std::int64_t row, const TraceRecord &record, const LineView &line) = 0;
    // The line that the AddTextLine or SetGridRow right after writes, as it
    // enters FilteredLines: its number in the log and its trimmed text, valid
    // until that call returns. An output that takes each line as it comes
    // reads it here rather than from the log.
    virtual void EnterLine(std::int64_t line, std::string_view text)
    {
        (void)line;
        (void)text;
    }
    // Whole statements: called once the lines [first, end) of a statement
    // that passed have been entered (and its grid row written). `header` is
    // the comment line that heads it in the text form, or empty; valid until
    // the call returns.
    virtual void EndStatement(std::int64_t first, std::int64_t end, std::string_view header)
    {
        (void)first;
        (void)end;
        (void)header;
    }
    // Panel 1 while the pass runs: called when the found count reaches a
    // multiple of 100.
    virtual void ShowFoundCount(std::int64_t FoundCount) = 0;

    enum class Pause { Continue, Cancel };
    // Offered every few thousand lines; lets window events run when it is
    // time. Cancel gives the pass up with OperationCancelled. Whatever the
    // events change, the pass goes on with the options it read at its start.
    virtual Pause OfferPause() = 0;
};

// Everything one pass reads and writes besides its options.
struct PassContext {
    // Read block by block from its file.
    std::shared_ptr<const LogLines> Log;
    bool GridMode = false;
    bool BuildUsers = false;
    // The window's record: its columns carry over from pass to pass.
    TraceRecord &Record;
    UsersTree &Users;
    // The tree's selection at the start of the pass, if any.
    const TreeSelection *Selection = nullptr;
    FilteredLines &Filtered;
    // When set, the lines are taken from here rather than read from Log,
    // once: a log that streams in, which only one run can read.
    LineSource *Stream = nullptr;
    // The letter case of a stream's lines (a log's own is its store's).
    LetterCase StreamLetters = LetterCase::Ascii;
    // The record as the log's last line leaves it, when the import worked it
    // out: a pass in which no line can pass then reads nothing.
    const RecordAtEnd *LogEnd = nullptr;
    // Whole statements: when set, only the statements whose text (its lines
    // joined by line feeds; the tab form's "Command") it accepts can pass,
    // and no unit of one line does.
    const std::function<bool(std::string_view)> *StatementFilter = nullptr;
    // The log's times, when a range or the timeline needs them.
    LogTimes *Times = nullptr;
};

// Whether a comment line passes the user filter (`selection`, null when it is
// off) and the date filter, which in the text form test the comment line that
// heads a statement.
bool CommentHeaderPasses(std::string_view lineText, const UsersSelection *selection,
                         std::string_view date);

// One filter pass over the log: each line is trimmed, split (tab-delimited
// form), classified, offered to the Users tree, filtered by the include,
// exclude, date and user filters, and written after the first StartLine
// matches. Throws OperationCancelled when the output asks it to stop; the
// counts then hold what was written so far.
class FilterPass {
public:
    FilterPass(PassContext context, FilterOptionsSource &options, PassOutput &output);

    void Run();

    std::int64_t FoundCount() const { return foundCount_; }
    std::int64_t ShownCount() const { return shownCount_; }
    // The lines read when the pass was cancelled.
    std::int64_t LinesRead() const { return linesRead_; }

private:
    static constexpr std::int64_t kMaxGridRows = 500;
    // How often, in lines, the pass offers the window a pause; a power of two.
    static constexpr std::int64_t kPauseEvery = 4096;

    enum class Step { Next, Stop };

    void ReadOptions();
    LetterCase Letters() const { return ctx_.Log ? ctx_.Log->Letters() : ctx_.StreamLetters; }
    void RunStatements();
    bool NextLine();
    // The fast path: lines that cannot pass and change nothing are not
    // looked at. See filter_pass_skip.cpp.
    bool CanSkipLines() const;
    bool NoLineCanPass() const;
    bool NeedsNoLine() const;
    std::int64_t NextLineWorthALook() const;
    void CatchUpHead(std::int64_t line);
    void LeaveBlock();
    void Prepare(std::int64_t line);
    std::string_view UpperLine();
    std::string_view HeadColumn(int column) const;
    const std::array<std::string_view, kGridColumns> &Columns();
    void ReadRecord();
    void ResetRecordState();
    // The window's record lags behind the views the pass keeps (columns_,
    // head_): StoreRecord copies them into it. It must be up to date whenever
    // anything outside the pass can read it, and before the block the views
    // point into is dropped. So the output is reached only through Out(),
    // blocks are left only through LeaveBlock(), and Run() stores on its way
    // out: all three store first.
    void StoreRecord();
    PassOutput &Out();
    LineClass Classify(ClassifyState &state);
    Step HandleLine();
    bool PassesTextFilters(const LineClass &c, bool selected);
    bool ApplyHeaderRule(const LineClass &c, bool selected);
    bool ApplyUserAndDateFilters(const LineClass &c, bool selected);
    Step Write(const LineClass &c);
    Step WriteTextLine(std::int64_t line, std::string_view text);
    Step StopBefore(std::int64_t entry);
    void EndStep();
    void ReadRemainingLines();
    void StartEvent(const LineClass &c);
    void AddUsersOf(const LineClass &c);
    void Pause();

    PassContext ctx_;
    FilterOptionsSource &source_;
    PassOutput &output_; // see StoreRecord

    std::unique_ptr<TwoStepLineSource> ownLines_;
    std::unique_ptr<LineSource> readAhead_;
    LineSource *lines_ = nullptr;
    const LineBlock *block_ = nullptr;
    std::int64_t next_ = 0;
    // The line after the last one prepared in this block.
    std::int64_t nextPrepared_ = 0;
    bool skipping_ = false;
    bool noLineCanPass_ = false;
    IncludeSkip skip_;
    // Copies of the comment views kept past their block.
    std::string pendingText_;
    std::string lastHandledText_;

    FilterOptions options_;
    LineMatcher include_;
    LineMatcher exclude_;
    bool userFilterInForce_ = false;
    UsersSelection selection_;
    PassTimes times_;
    // Cleared once the output is full and the pass only counts the timeline.
    bool writing_ = true;

    std::string upper_;
    bool upperReady_ = false;
    std::string scratch_;
    LineView line_;
    // Tab-delimited form. The "Command" and "Type" columns as the latest line
    // that had them left them (bit c of headFromLog_ once one did).
    std::string_view head_[2];
    unsigned headFromLog_ = 0;
    // The current line's layout: all of it when the filters read the record
    // on every line, else up to "Command".
    RecordLayout layout_;
    bool layoutFull_ = false;
    bool fullLayouts_ = false;
    // The record's columns as of line columnsLine_: views into the log for
    // those set by a line of this pass, into the record for the others (bit
    // c of fromRecord_); unstored_ marks those set since the last store.
    std::array<std::string_view, kGridColumns> columns_;
    std::int64_t columnsLine_ = -1;
    unsigned fromRecord_ = 0;
    unsigned unstored_ = 0;
    ClassifyState state_;
    std::string_view lastHandled_;
    bool headerPassed_ = true;

    std::int64_t foundCount_ = 0;
    std::int64_t shownCount_ = 0;
    std::int64_t matchNumber_ = 0;
    std::int64_t lastFoundShown_ = 0;
    std::int64_t linesRead_ = 0;
};
