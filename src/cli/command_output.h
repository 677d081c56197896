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
// FilteredLines, each as the pass adds it, so that the lines are those the
// window saves; it takes each entry out again, so the list never grows.
// A comment line that the window shows at the end of its text box is no
// entry and is not written.
class CommandOutput : public PassOutput {
public:
    CommandOutput(const FilterArguments &command, std::shared_ptr<const LogLines> log,
                  FilteredLines &filtered, OutputWriter &out);

    // The header line of the grid's columns.
    void WriteGridHeader();

    std::int64_t AddTextLine(std::string_view line) override;
    void SetGridRow(std::int64_t row, const TraceRecord &record, const LineView &line) override;
    void ShowFoundCount(std::int64_t) override {}
    Pause OfferPause() override { return Pause::Continue; }

    // The entries written (counted, for --count).
    std::int64_t Written() const { return written_; }

private:
    void TakeEntry(const TraceRecord *record);
    void WriteEntry(std::string_view text, std::int64_t line, const TraceRecord *record);
    void EndLine();

    OutputFormat format_;
    std::string_view lineEnd_;
    std::optional<std::int64_t> limit_;
    std::shared_ptr<const LogLines> log_;
    // The lines go out as the window saves them; the mark before the first.
    SavedForm form_;
    bool markWritten_ = false;
    FilteredLines &filtered_;
    OutputWriter &out_;
    std::int64_t written_ = 0;
    std::int64_t boxLines_ = 0;
};
