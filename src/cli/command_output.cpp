#include "command_output.h"

#include <utility>

#include "result_formats.h"

namespace {

// Entries kept before the list is emptied: few enough to cost nothing.
constexpr std::int64_t kEntriesKept = 1 << 16;

} // namespace

CommandOutput::CommandOutput(const FilterArguments &command, TextEncoding encoding, bool hadMark,
                             FilteredLines &filtered, OutputWriter &out)
    : format_(command.Format),
      lineEnd_(command.Format == OutputFormat::Lines && !command.BareLineFeeds ? "\r\n" : "\n"),
      // The tree lists every user of the log, as the window's does, and the
      // timeline counts all of it.
      limit_(command.Format == OutputFormat::Users || command.Format == OutputFormat::Timeline
                 ? std::nullopt
                 : command.Limit),
      encoding_(encoding), form_(encoding, hadMark), filtered_(filtered), out_(out)
{
}

void CommandOutput::WriteGridHeader()
{
    std::string &buffer = out_.Buffer();
    for (int c = 0; c < kGridColumns; ++c) {
        if (c > 0)
            buffer += '\t';
        buffer += kGridHeaders[static_cast<std::size_t>(c)];
    }
    EndLine();
}

// The command's box takes every line: only --limit stops the pass.
PassOutput::Taken CommandOutput::AddTextLine(std::int64_t, std::string_view)
{
    TakeEntries(nullptr);
    return Taken::Shown;
}

PassOutput::Taken CommandOutput::AddGridRow(const TraceRecord &record, const LineView &)
{
    TakeEntries(&record);
    return Taken::Shown;
}

void CommandOutput::EnterLine(std::int64_t line, std::string_view text)
{
    if (filtered_.Count() >= kEntriesKept)
        filtered_.Clear(nullptr);
    if (entered_++ == 0)
        firstLine_ = line;
    lastText_ = text;
    // Every entry is a line of its own in the lines form, also those of a
    // grid row.
    if (format_ == OutputFormat::Lines)
        WriteEntry(text, line, nullptr);
}

void CommandOutput::MeetEventHeader(std::int64_t, std::string_view text)
{
    header_ = HeaderFieldsOf(text, LetterCaseOf(encoding_));
}

// The pass enters the lines just before it writes them to the box or their
// row to the grid; the box takes one line at a time.
void CommandOutput::TakeEntries(const TraceRecord *record)
{
    const std::int64_t entries = std::exchange(entered_, 0);
    if (entries == 0)
        return;
    if (format_ != OutputFormat::Lines)
        WriteEntry(lastText_, firstLine_, record);
    written_ += entries;
    out_.FlushIfFull();
    if (limit_ && written_ >= *limit_)
        throw LimitReached();
}

void CommandOutput::WriteEntry(std::string_view text, std::int64_t line, const TraceRecord *record)
{
    std::string &buffer = out_.Buffer();
    switch (format_) {
    case OutputFormat::Lines:
        if (!std::exchange(markWritten_, true))
            buffer += form_.Mark();
        form_.Append(text, lineEnd_, buffer);
        return;
    case OutputFormat::Grid:
        for (int c = 0; c < kGridColumns; ++c) {
            if (c > 0)
                buffer += '\t';
            formats::AppendTsvField(record->RecordCols[static_cast<std::size_t>(c)], buffer);
        }
        break;
    case OutputFormat::Json:
        if (record)
            formats::AppendRowJson(
                line + 1,
                [&](int c) -> std::string_view {
                    return record->RecordCols[static_cast<std::size_t>(c)];
                },
                encoding_, buffer);
        else
            formats::AppendTextJson(line + 1, text, header_, encoding_, buffer);
        break;
    case OutputFormat::Count:
    case OutputFormat::Users:
    case OutputFormat::Timeline:
        return;
    }
    EndLine();
}

void CommandOutput::EndLine()
{
    out_.Buffer() += lineEnd_;
}
