#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pass/include_skip.h"
#include "pass/pass_lines.h"
#include "pass/pass_options.h"
#include "pass/pass_output.h"
#include "pass/unit_judge.h"
#include "pass/unit_writer.h"
#include "records/line_classifier.h"
#include "records/trace_record.h"
#include "results/filtered_lines.h"
#include "store/log_lines.h"
#include "time/pass_times.h"
#include "users/users_feed.h"
#include "users/users_tree.h"

class EventColumns;

// Everything one pass reads and writes besides its options.
struct PassContext {
    // Read block by block from its file.
    std::shared_ptr<const LogLines> Log;
    bool GridMode = false;
    bool BuildUsers = false;
    // The window's record: its columns carry over from pass to pass.
    TraceRecord &Record;
    UsersTree &Users;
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
    // Text form: the output meets every event header (MeetEventHeader).
    bool TellEventHeaders = false;
};

// One filter pass over the log: each line is trimmed, split (tab-delimited
// form), classified, offered to the Users tree, filtered by the include,
// exclude, date and user filters, and written after the first StartLine
// matches. Throws OperationCancelled when the output asks it to stop; the
// counts then hold what was written so far.
class FilterPass {
public:
    FilterPass(PassContext context, PassOptions options, PassOutput &output);
    ~FilterPass();

    void Run();

    // Whether Resume can go on from line `from` (the end of the run before)
    // as if it had read on: that run read the lines of a log in its file
    // one by one to its end, showed no comment left pending there, and in
    // the tab-delimited form the line `from` begins an event (lines that
    // carried the last event on would change its rows).
    bool CanResume(std::int64_t from) const;
    // Reads the lines the log has gained from `from` (its count when the run
    // before ended) on, every state of the run before kept: its results and
    // counts grow by theirs, and they feed the Users tree. Throws as Run.
    void Resume(std::int64_t from);

    const PassOptions &Options() const { return given_; }
    std::int64_t FoundCount() const { return writer_.FoundCount(); }
    std::int64_t ShownCount() const { return writer_.ShownCount(); }
    // The lines read when the pass was cancelled.
    std::int64_t LinesRead() const { return linesRead_; }
    // Whether the output stopped the pass before the end: more may pass.
    bool StoppedEarly() const { return stoppedEarly_; }

private:
    using Step = UnitWriter::Step;

    void ReadOptions();
    // Reads lines_ to its end, and what ends a run.
    void ReadLines();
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
    std::string_view HeadColumn(int column) const;
    const std::array<std::string_view, kGridColumns> &Columns();
    void ReadRecord();
    // The columns of the event of the current line, over those its lines
    // give one by one.
    unsigned TakeEventColumns();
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
    bool Judge(const LineClass &c);
    Step Write(const LineClass &c);
    void ReadRemainingLines();
    void StartEvent(const LineClass &c);
    void AddUsersOf(const LineClass &c);
    void Pause();

    PassContext ctx_;
    PassOptions given_;
    PassOutput &output_; // see StoreRecord
    UnitJudge judge_;
    const FilterOptions &options_ = judge_.Options();
    UnitWriter writer_{output_, ctx_.Filtered};
    UsersFeed usersFeed_;

    PassLines fileLines_;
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

    PassTimes times_;
    // Cleared once the output is full and the pass only counts the timeline.
    bool writing_ = true;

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
    // Tab-delimited form: the columns every line of an event takes from the
    // event as a whole.
    std::unique_ptr<EventColumns> events_;
    std::int64_t columnsLine_ = -1;
    unsigned fromRecord_ = 0;
    unsigned unstored_ = 0;
    ClassifyState state_;
    std::string_view lastHandled_;
    std::int64_t linesRead_ = 0;
    bool stoppedEarly_ = false;
    // The last run read every line it needed and ended without an error.
    bool ranLines_ = false;
};
