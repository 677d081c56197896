#pragma once

#include <cstdint>
#include <string_view>

#include "records/line_classifier.h"
#include "records/trace_record.h"

// Where a pass hands what it finds: the window, the command line's writer,
// the summary, a test's recorder. The pass says what it found, line by line
// with their numbers; how much of it to show, and when a full view ends the
// pass, is the output's business.
class PassOutput {
public:
    virtual ~PassOutput() = default;

    // How the output took a line or row: shown; not shown, the pass going on
    // (a full view that counts on); or not shown, and the pass is to stop
    // before it, which then begins the next page and is left out of a save.
    enum class Taken { Shown, NotShown, Stop };

    // A found line as it enters FilteredLines: its number in the log and its
    // trimmed text, valid until the call returns. The AddTextLine or
    // AddGridRow that shows it follows.
    virtual void EnterLine(std::int64_t line, std::string_view text)
    {
        (void)line;
        (void)text;
    }
    // Text form: log line `line` (0-based), trimmed to `text`, for the text
    // box. A comment line left pending at the end of a pass comes here
    // without entering FilteredLines.
    virtual Taken AddTextLine(std::int64_t line, std::string_view text) = 0;
    // Tab form: the row of a found unit, its record as of `line`, the unit's
    // first line.
    virtual Taken AddGridRow(const TraceRecord &record, const LineView &line) = 0;
    // Whole statements: the lines [first, end) of a statement that passed
    // have been entered (and its row added). `header` is the comment line
    // that heads it in the text form, or empty; valid until the call returns.
    virtual void EndStatement(std::int64_t first, std::int64_t end, std::string_view header)
    {
        (void)first;
        (void)end;
        (void)header;
    }
    // Text form, when the pass's context asks: each event header (a comment
    // line that names a connection) the pass meets, in log order, before the
    // lines it heads are entered.
    virtual void MeetEventHeader(std::int64_t line, std::string_view text)
    {
        (void)line;
        (void)text;
    }
    // The number of units found so far, now and then while the pass runs.
    virtual void ShowFoundCount(std::int64_t FoundCount) = 0;

    enum class Pause { Continue, Cancel };
    // Offered every few thousand lines; lets window events run when it is
    // time. Cancel gives the pass up with OperationCancelled.
    virtual Pause OfferPause() = 0;
};
