#include "command_output.h"

#include <charconv>

#include "result_formats.h"

namespace {

// Entries kept before the list is emptied: few enough to cost nothing.
constexpr std::int64_t kEntriesKept = 1 << 16;

} // namespace

CommandOutput::CommandOutput(const FilterArguments &command, FilteredLines &filtered,
                             OutputWriter &out)
    : format_(command.Format),
      lineEnd_(command.Format == OutputFormat::Lines && !command.BareLineFeeds ? "\r\n" : "\n"),
      // The tree lists every user of the log, as the window's does.
      limit_(command.Format == OutputFormat::Users ? std::nullopt : command.Limit),
      filtered_(filtered), out_(out)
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
std::int64_t CommandOutput::AddTextLine(std::string_view)
{
    TakeEntry(nullptr);
    return ++boxLines_;
}

void CommandOutput::SetGridRow(std::int64_t, const TraceRecord &record)
{
    TakeEntry(&record);
}

void CommandOutput::EnterLine(std::int64_t line, std::string_view text)
{
    entered_ = true;
    line_ = line;
    text_ = text;
    if (filtered_.Count() >= kEntriesKept)
        filtered_.Clear(nullptr);
}

// The pass enters a line just before it writes it to the box or the grid.
void CommandOutput::TakeEntry(const TraceRecord *record)
{
    if (!entered_)
        return;
    entered_ = false;
    WriteEntry(record);
    ++written_;
    out_.FlushIfFull();
    if (limit_ && written_ == *limit_)
        throw LimitReached();
}

void CommandOutput::WriteEntry(const TraceRecord *record)
{
    std::string &buffer = out_.Buffer();
    switch (format_) {
    case OutputFormat::Lines:
        buffer += text_;
        break;
    case OutputFormat::Grid:
        for (int c = 0; c < kGridColumns; ++c) {
            if (c > 0)
                buffer += '\t';
            formats::AppendTsvField(record->RecordCols[static_cast<std::size_t>(c)], buffer);
        }
        break;
    case OutputFormat::Json: {
        char number[24];
        const auto end = std::to_chars(number, number + sizeof number, line_ + 1).ptr;
        buffer += "{\"line\":";
        buffer.append(number, end);
        if (!record) {
            buffer += ",\"text\":";
            formats::AppendJsonString(text_, buffer);
        } else {
            for (int c = 0; c < kGridColumns; ++c) {
                buffer += ',';
                formats::AppendJsonString(kGridHeaders[static_cast<std::size_t>(c)], buffer);
                buffer += ':';
                formats::AppendJsonString(record->RecordCols[static_cast<std::size_t>(c)], buffer);
            }
        }
        buffer += '}';
        break;
    }
    case OutputFormat::Count:
    case OutputFormat::Users:
        return;
    }
    EndLine();
}

void CommandOutput::EndLine()
{
    out_.Buffer() += lineEnd_;
}
