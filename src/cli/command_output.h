#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "filter_arguments.h"
#include "filter_pass.h"
#include "output_writer.h"
#include "saved_form.h"

// Thrown by CommandOutput once it has written the lines that --limit allows:
// the pass then stops, as the window's stops on a full box.
class LimitReached : public std::exception {
public:
    const char *what() const noexcept override { return "Limit reached"; }
};

// The pass's output for the command. What it writes are the entries of
// FilteredLines, so that the lines are those the window saves. A streamed
// log cannot be read back: each line is written as the pass enters it, and
// the list, never read, is emptied now and then. A log in a store (whole
// statements) has its entries read back after each row, which may follow
// several of them, and taken out again. Either way the list never grows with
// the log. A comment line that the window shows at the end of its text box
// is no entry and is not written.
class CommandOutput : public PassOutput {
public:
    // `log` is the store of the pass, or null for a stream.
    CommandOutput(const FilterArguments &command, std::shared_ptr<const LogLines> log,
                  TextEncoding encoding, bool hadMark, FilteredLines &filtered, OutputWriter &out);

    // The header line of the grid's columns.
    void WriteGridHeader();

    void EnterLine(std::int64_t line, std::string_view text) override;
    std::int64_t AddTextLine(std::string_view line) override;
    void SetGridRow(std::int64_t row, const TraceRecord &record, const LineView &line) override;
    void ShowFoundCount(std::int64_t) override {}
    Pause OfferPause() override { return Pause::Continue; }

    // The entries written (counted, for --count).
    std::int64_t Written() const { return written_; }

private:
    void TakeEntry(const TraceRecord *record);
    std::int64_t WriteStored(const TraceRecord *record);
    void WriteEntry(std::string_view text, std::int64_t line, const TraceRecord *record);
    void EndLine();

    OutputFormat format_;
    std::string_view lineEnd_;
    std::optional<std::int64_t> limit_;
    std::shared_ptr<const LogLines> log_;
    TextEncoding encoding_;
    // The lines go out as the window saves them; the mark before the first.
    SavedForm form_;
    bool markWritten_ = false;
    FilteredLines &filtered_;
    // The streamed line entered last, until it is written.
    bool entered_ = false;
    std::int64_t line_ = 0;
    std::string_view text_;
    OutputWriter &out_;
    std::int64_t written_ = 0;
    std::int64_t boxLines_ = 0;
};
