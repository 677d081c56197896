#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/statement_record.h"
#include "records/trace_record.h"
#include "store/line_block.h"
#include "store/log_lines.h"

// Tab-delimited form, line by line: every line of an event (the line that
// begins with its type and the lines up to the next such line) takes the
// columns that name the event's user, connection, application and times from
// the event read as a whole, as whole statements read it. "Type" and
// "Command" stay each line's own. A line before the first event is read on
// its own. Columns that the event lacks keep the values they had before it.
//
// The pass asks for its lines in order; each answer gives the columns that
// changed since the line asked before.
class EventColumns {
public:
    // Every column but "Type" and "Command".
    static constexpr unsigned kColumns =
        ((1u << kGridColumns) - 1) & ~(1u << kTypeCol | 1u << kCommandCol);

    // `log` gives the lines of an event that runs on past a block; without
    // it an event ends with its block.
    explicit EventColumns(const LogLines *log) : log_(log) {}

    // No line asked yet: the start of a pass.
    void Reset();
    // The columns, of kColumns, that change from the line asked before to
    // `line` of `block`, as a mask; Column gives each, until the next call
    // or until the block is left. `lineLayout`, if given, is the whole
    // layout of `line`, trimmed: an event of that line alone is not scanned
    // again.
    unsigned Advance(const LineBlock &block, std::int64_t line,
                     const RecordLayout *lineLayout = nullptr);
    std::string_view Column(int column) const { return columns_[column]; }

private:
    // An event, or a line before the first event: lines [First, End).
    struct Unit {
        std::int64_t First = 0;
        std::int64_t End = 0;
        bool Event = false;
    };

    // Also notes whether the line it gives begins an event.
    std::int64_t EventEnd(const LineBlock &block, std::int64_t first);
    bool SeveralLines(const LineBlock &block, const Unit &unit) const;
    unsigned TakeUnit(const LineBlock &block, const Unit &unit, unsigned wanted,
                      const RecordLayout *firstLayout);
    // The trimmed lines [first, end), from the block and, past it, read
    // again from the log; `visit` returns false to stop.
    template <typename Visit>
    void ForEachLine(const LineBlock &block, std::int64_t first, std::int64_t end,
                     Visit visit) const;

    const LogLines *log_;
    // After the last line of the unit of the line asked last.
    std::int64_t unitEnd_ = 0;
    // That line, when it is known to begin an event (the one after).
    bool endStartsEvent_ = false;
    std::array<std::string_view, kGridColumns> columns_{};
    std::array<std::string, kGridColumns> owned_;
    StatementRecord record_;
};
