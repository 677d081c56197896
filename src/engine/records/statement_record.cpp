#include "records/statement_record.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kRestLimit = RecordLayout::kRestLimit;
constexpr int kFieldsRead = RecordLayout::kFieldsRead;

// The grid column of each field, -1 for the fields not shown.
constexpr auto kColumnOfField = [] {
    std::array<int, kFieldsRead> columns{};
    columns.fill(-1);
    for (int column = 0; column < kGridColumns; ++column)
        columns[RecordLayout::kFieldOfColumn[column]] = column;
    return columns;
}();

} // namespace

bool StatementRecord::ReadHead(std::string_view firstLine, Head &head)
{
    const RecordLayout layout(firstLine, RecordLayout::kFieldsToCommand);
    if (!(layout.Present() >> kCommandCol & 1u))
        return false;
    head.Type = layout.Column(kTypeCol);
    const std::string_view command = layout.Column(kCommandCol);
    head.Command = command.substr(0, kCommandHeadBytes);
    // The command ends where the text taken ends, or at a tab left last in
    // it, which opens no field.
    const std::size_t taken = std::min(firstLine.size(), head.Type.size() + 1 + kRestLimit);
    const auto end = static_cast<std::size_t>(command.data() + command.size() - firstLine.data());
    head.EndsInCommand = end + 1 >= taken;
    return true;
}

void StatementRecord::Start()
{
    for (std::string &column : columns_)
        column.clear();
    present_ = 0;
    commandHead_.clear();
    commandContinues_ = false;
    field_ = 0;
    blankLines_ = 0;
    started_ = false;
}

void StatementRecord::Append(int field, std::string_view piece, bool newLine)
{
    if (field >= kFieldsRead || kColumnOfField[field] < 0)
        return;
    const int column = kColumnOfField[field];
    std::string &text = columns_[column];
    if (column == kCommandCol) {
        if (!(present_ >> column & 1u))
            commandHead_.assign(piece.substr(0, kCommandHeadBytes));
        commandContinues_ = commandContinues_ || newLine;
    }
    present_ |= 1u << column;
    if (newLine)
        text.append(static_cast<std::size_t>(blankLines_) + 1, '\n');
    const std::size_t room = kMaxColumnBytes - std::min(kMaxColumnBytes, text.size());
    text.append(piece.substr(0, room));
}

void StatementRecord::AddLine(std::string_view LineText)
{
    if (LineText.empty()) {
        // A blank line inside the event is kept; blank lines at its end
        // add nothing.
        blankLines_ += started_ ? 1 : 0;
        return;
    }
    const char *tab =
        static_cast<const char *>(std::memchr(LineText.data(), '\t', LineText.size()));
    if (tab) {
        const auto taken = static_cast<std::size_t>(tab - LineText.data()) + 1 + kRestLimit;
        LineText = LineText.substr(0, taken);
    }
    // The first piece carries on the field the line before ended in.
    int field = started_ ? field_ : 0;
    bool continues = started_;
    for (;;) {
        const std::size_t end = std::min(LineText.find('\t'), LineText.size());
        Append(field, LineText.substr(0, end), continues);
        continues = false;
        if (end == LineText.size())
            break;
        LineText.remove_prefix(end + 1);
        // A tab at the very end of the text taken opens no field.
        if (LineText.empty() || ++field >= kFieldsRead)
            break;
    }
    field_ = field;
    blankLines_ = 0;
    started_ = true;
}

void StatementRecord::MoveInto(TraceRecord &record, unsigned columns)
{
    for (int column = 0; column < kGridColumns; ++column)
        if ((present_ & columns) >> column & 1u)
            record.RecordCols[column].swap(columns_[column]);
}
