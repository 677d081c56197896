#include "command_output.h"

#include <charconv>
#include <utility>

#include "result_formats.h"

namespace {

// Streamed entries kept before the list is emptied: few enough to cost
// nothing.
constexpr std::int64_t kEntriesKept = 1 << 16;

} // namespace

CommandOutput::CommandOutput(const FilterArguments &command, std::shared_ptr<const LogLines> log,
                             TextEncoding encoding, bool hadMark, FilteredLines &filtered,
                             OutputWriter &out)
    : format_(command.Format),
      lineEnd_(command.Format == OutputFormat::Lines && !command.BareLineFeeds ? "\r\n" : "\n"),
      // The tree lists every user of the log, as the window's does.
      limit_(command.Format == OutputFormat::Users ? std::nullopt : command.Limit),
      log_(std::move(log)), encoding_(encoding), form_(encoding, hadMark), filtered_(filtered),
      out_(out)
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

void CommandOutput::SetGridRow(std::int64_t, const TraceRecord &record, const LineView &)
{
    TakeEntry(&record);
}

void CommandOutput::EnterLine(std::int64_t line, std::string_view text)
{
    entered_ = true;
    line_ = line;
    text_ = text;
    if (!log_ && filtered_.Count() >= kEntriesKept)
        filtered_.Clear(nullptr);
}

// The pass adds its entries just before it writes the line to the box or the
// row to the grid.
void CommandOutput::TakeEntry(const TraceRecord *record)
{
    std::int64_t entries = 0;
    if (log_) {
        entries = WriteStored(record);
    } else if (std::exchange(entered_, false)) {
        WriteEntry(text_, line_, record);
        entries = 1;
    }
    if (entries == 0)
        return;
    written_ += entries;
    out_.FlushIfFull();
    if (limit_ && written_ >= *limit_)
        throw LimitReached();
}

// A grid row of a whole statement follows the entries of all its lines. The
// grid's forms write the row once, the lines every entry.
std::int64_t CommandOutput::WriteStored(const TraceRecord *record)
{
    const std::int64_t entries = filtered_.Count();
    if (entries == 0)
        return 0;
    if (record && format_ != OutputFormat::Lines) {
        WriteEntry({}, filtered_.LineOf(0), record);
    } else {
        for (std::int64_t i = 0; i < entries; ++i)
            WriteEntry(filtered_[i], filtered_.LineOf(i), record);
    }
    filtered_.Clear(log_);
    return entries;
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
    case OutputFormat::Json: {
        char number[24];
        const auto end = std::to_chars(number, number + sizeof number, line + 1).ptr;
        buffer += "{\"line\":";
        buffer.append(number, end);
        if (!record) {
            buffer += ",\"text\":";
            formats::AppendJsonString(text, buffer, encoding_);
        } else {
            for (int c = 0; c < kGridColumns; ++c) {
                buffer += ',';
                formats::AppendJsonString(kGridHeaders[static_cast<std::size_t>(c)], buffer,
                                          TextEncoding::Windows1252);
                buffer += ':';
                formats::AppendJsonString(record->RecordCols[static_cast<std::size_t>(c)], buffer,
                                          encoding_);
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
