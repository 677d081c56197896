#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pass/include_skip.h"
#include "pass/pass_lines.h"
#include "pass/pass_output.h"
#include "pass/unit_judge.h"
#include "pass/unit_writer.h"
#include "records/filter_options.h"
#include "records/line_classifier.h"
#include "records/statement_record.h"
#include "store/line_block.h"
#include "time/pass_times.h"
#include "users/users_feed.h"

struct PassContext;

// The pass with "Whole statements" ticked: the unit it selects, counts, shows
// and saves is the statement, not the line. Text form: a statement is a run
// of lines between comment lines and "go" lines; tab-delimited form: an event
// is a line that begins with an event type and the lines after it. Comment
// lines, "go" lines, and blank lines outside a statement are units of one
// line. A unit of one line is judged as the line-by-line pass judges it,
// except that a blank line outside a statement keeps the comment line before
// it for the statement after it.
class StatementPass {
public:
    // The judge and the writer are the line pass's, started for this run.
    StatementPass(PassContext &context, UnitJudge &judge, PassTimes &times, UnitWriter &writer,
                  PassOutput &output);
    ~StatementPass();

    // Throws OperationCancelled when the output asks it to stop.
    void Run();

    std::int64_t LinesRead() const { return linesRead_; }
    bool StoppedEarly() const { return stoppedEarly_; }

private:
    using Step = UnitWriter::Step;
    enum class Shape { Statement, Comment, Go, Blank, Line };

    struct Unit {
        Shape Kind = Shape::Line;
        bool Open = false;
        std::int64_t First = 0;
        std::int64_t TextEnd = 0; // after its last line that is not blank
        std::int64_t End = 0;     // after its last line
        // Text form: the first bytes of its first line, which give its kind.
        std::string Head;
        // Whether its lines are searched for the include and exclude texts.
        bool Matching = false;
        bool IncludeHit = false;
        bool ExcludeHit = false;
    };

    bool NextLine();
    // The fast path: statements that cannot hold the include text are not
    // looked at. See statement_pass_skip.cpp.
    bool CanSkipUnits() const;
    bool StartsUnit(std::string_view text) const;
    Step SkipUnitsWithoutTheText();
    std::int64_t LastUnitStart(std::int64_t from, std::int64_t to) const;
    // The tab form's record. See statement_pass_record.cpp.
    void ReadUnitHead();
    void SplitOpenUnit();
    void TakeUnitHead();
    void UpdateRecord();
    void CatchUpRecord(std::int64_t first, std::int64_t end);
    unsigned TakeEventRecord(std::int64_t first, std::int64_t end, unsigned found);
    PassOutput &Out();
    void LeaveBlock();
    void Pause();
    Step HandleLine();
    Step HandleTextLine();
    Step HandleTabLine();
    void OpenUnit();
    void AddToUnit();
    void MatchLine(std::string_view text);
    bool MayBeSelected() const;
    Step Flush();
    Step ProcessLine(Shape kind);
    Step Process();
    LineClass Classify();
    void StartEvent();
    bool Filter(const LineClass &c);
    // The statement's text for the statement filter.
    std::string_view UnitText();
    // The record's columns, up to date, as views.
    const UnitJudge::Columns &RecordColumns();
    void AddUsersOf(const LineClass &c);
    Step Write(const LineClass &c);
    template <typename Take> void ForEachLine(std::int64_t first, std::int64_t end, Take take);
    void CollectRemainingUsers();
    void FinishRecord();

    PassContext &ctx_;
    UnitJudge &judge_;
    const FilterOptions &options_;
    PassTimes &times_;
    UnitWriter &writer_; // reached after Out()
    PassOutput &output_; // reached through Out()
    UsersFeed usersFeed_;
    UnitJudge::Columns columns_;

    PassLines fileLines_;
    LineSource *lines_ = nullptr;
    const LineBlock *block_ = nullptr;
    std::int64_t next_ = 0;
    bool atEnd_ = false;
    LineView line_;
    bool lineHandled_ = true;
    bool collecting_ = false;

    bool skipping_ = false;
    IncludeSkip skip_;

    Unit unit_;
    // Tab form. An event is split into its record (record_) only when it
    // runs on into the next block or its first line lacks the "Command";
    // else its kind is read from its first line, and its record is taken,
    // with those of the events passed over, when something reads the
    // window's record: the events of lines [recordLine_, recordDue_) are
    // yet to be taken (see UpdateRecord).
    bool unitSplit_ = false;
    StatementRecord record_;
    StatementRecord skipped_; // an event taken late, for the record
    std::int64_t recordLine_ = 0;
    std::int64_t recordDue_ = 0;
    // The unit's type and "Command" as its kind is read from them.
    std::string unitType_;
    bool endsInCommand_ = false;
    bool commandFromUnit_ = false;
    std::string commandHead_;
    bool commandContinues_ = false;
    ClassifyState state_;
    std::string pendingText_;
    // The comment line right before the next statement, if any: the include
    // and exclude texts may stand in it.
    std::string header_;
    bool headerAdjacent_ = false;
    std::string unitText_;

    std::int64_t linesRead_ = 0;
    bool stoppedEarly_ = false;
};
