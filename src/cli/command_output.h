#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "export/event_headers.h"
#include "filter_arguments.h"
#include "output_writer.h"
#include "pass/filter_pass.h"
#include "results/saved_encoding.h"

// Thrown by CommandOutput once it has written the lines that --limit allows:
// the pass then stops, as the window's stops on a full box.
class LimitReached : public std::exception {
public:
    const char *what() const noexcept override { return "Limit reached"; }
};

// The pass's output for the command. What it writes are the lines the pass
// enters into FilteredLines, so that they are those the window saves. Each
// line is taken as the pass enters it, never read back from the log: the
// lines form writes it at once; the other forms keep what the box line or
// grid row that follows needs (a grid row of a whole statement follows the
// entries of all its lines and is written once, named by the first). The
// list, never read, is emptied now and then, so it never grows with the log.
// A comment line that the window shows at the end of its text box is no
// entry and is not written.
class CommandOutput : public PassOutput {
public:
    CommandOutput(const FilterArguments &command, TextEncoding encoding, bool hadMark,
                  FilteredLines &filtered, OutputWriter &out);

    // The header line of the grid's columns.
    void WriteGridHeader();

    // Whether the pass must tell the event headers: a text log's JSON lines
    // carry their header's user, connection and time.
    bool NeedsEventHeaders(bool gridMode) const
    {
        return format_ == OutputFormat::Json && !gridMode;
    }

    void EnterLine(std::int64_t line, std::string_view text) override;
    void MeetEventHeader(std::int64_t line, std::string_view text) override;
    Taken AddTextLine(std::int64_t line, std::string_view text) override;
    Taken AddGridRow(const TraceRecord &record, const LineView &line) override;
    void ShowFoundCount(std::int64_t) override {}
    Pause OfferPause() override { return Pause::Continue; }

    // The entries written (counted, for --count).
    std::int64_t Written() const { return written_; }

private:
    void TakeEntries(const TraceRecord *record);
    void WriteEntry(std::string_view text, std::int64_t line, const TraceRecord *record);
    void EndLine();

    OutputFormat format_;
    std::string_view lineEnd_;
    std::optional<std::int64_t> limit_;
    TextEncoding encoding_;
    // The lines go out as the window saves them; the mark before the first.
    SavedForm form_;
    bool markWritten_ = false;
    FilteredLines &filtered_;
    // The lines entered since the last box line or grid row: how many, the
    // first's number and the last's text (valid until that call returns).
    std::int64_t entered_ = 0;
    std::int64_t firstLine_ = 0;
    std::string_view lastText_;
    OutputWriter &out_;
    std::int64_t written_ = 0;
    HeaderFields header_;
};
