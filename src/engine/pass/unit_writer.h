#pragma once

#include <cstdint>
#include <string_view>

#include "pass/pass_output.h"
#include "records/filter_options.h"
#include "records/line_classifier.h"
#include "records/trace_record.h"
#include "results/filtered_lines.h"

// Writes the units a pass found, one way for a line and for a statement: each
// line enters FilteredLines and goes to the output; the comment line that
// heads a unit goes first when "Comments" asks; the units before the start
// line are only counted. Counts the units found and shown.
class UnitWriter {
public:
    enum class Step { Next, Stop };

    UnitWriter(PassOutput &output, FilteredLines &filtered) : output_(output), filtered_(filtered)
    {
    }

    // Starts a pass from scratch.
    void Start(const FilterOptions &options);

    // Counts a unit that passed, writing `header` before it when "Comments"
    // asks and the unit is past the start line.
    Step Begin(const CommentRef &header);
    bool HeaderWritten() const { return headerWritten_; }
    // Whether the unit begun is past the start line, to be written.
    bool PastStart() const { return options_->StartLine < matchNumber_; }
    // Writes the unit of lines [first, end): `forEachLine(first, end, take)`
    // hands take(line, text) each trimmed line until take returns false. Tab
    // form: `record` is the unit's, shown as one row named by its first line.
    template <typename ForEachLine>
    Step WriteUnit(std::int64_t first, std::int64_t end, const TraceRecord *record,
                   ForEachLine forEachLine);
    // The unit begun and written is found.
    void End() { ++foundCount_; }
    // Whether the output is due to be told the found count, at every
    // hundred; true once per hundred.
    bool FoundCountDue();
    // A comment line left pending at the end is shown after the units when
    // "Comments" asks, outside FilteredLines, and counted only when the
    // output shows it.
    void WriteTrailingComment(const CommentRef &pending);

    std::int64_t FoundCount() const { return foundCount_; }
    std::int64_t ShownCount() const { return shownCount_; }

private:
    Step ToBox(std::int64_t line, std::string_view text, bool &refused);
    // The output refused the line or row of FilteredLines' entry `entry`:
    // it begins the next page, and the save leaves it out.
    Step StopBefore(std::int64_t entry);

    PassOutput &output_;
    FilteredLines &filtered_;
    const FilterOptions *options_ = nullptr;
    std::int64_t matchNumber_ = 0;
    std::int64_t foundCount_ = 0;
    std::int64_t shownCount_ = 0;
    std::int64_t lastFoundTold_ = 0;
    bool headerWritten_ = false;
};

template <typename ForEachLine>
UnitWriter::Step UnitWriter::WriteUnit(std::int64_t first, std::int64_t end,
                                       const TraceRecord *record, ForEachLine forEachLine)
{
    const std::int64_t unitEntry = filtered_.Count();
    if (record) {
        forEachLine(first, end, [&](std::int64_t line, std::string_view text) {
            filtered_.Add(line);
            output_.EnterLine(line, text);
            return true;
        });
        // The row goes after its lines' entries, named by the unit's first.
        PassOutput::Taken taken = PassOutput::Taken::Shown;
        forEachLine(first, first + 1, [&](std::int64_t line, std::string_view text) {
            taken = output_.AddGridRow(*record, LineView{text, line});
            return true;
        });
        if (taken == PassOutput::Taken::Stop)
            return StopBefore(unitEntry);
        shownCount_ += taken == PassOutput::Taken::Shown ? 1 : 0;
        return Step::Next;
    }
    bool refused = false;
    Step step = Step::Next;
    std::int64_t entry = unitEntry;
    forEachLine(first, end, [&](std::int64_t line, std::string_view text) {
        entry = filtered_.Count();
        filtered_.Add(line);
        output_.EnterLine(line, text);
        step = ToBox(line, text, refused);
        return step == Step::Next;
    });
    // The lines of the unit the output took were shown, and are saved.
    if (step == Step::Stop)
        return StopBefore(entry);
    shownCount_ += refused ? 0 : 1;
    return Step::Next;
}
