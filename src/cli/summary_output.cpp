#include "summary_output.h"

#include "result_formats.h"

namespace {

void WriteTsv(const std::vector<SummaryGroup> &groups, std::int64_t statements, OutputWriter &out)
{
    std::string &buffer = out.Buffer();
    for (int c = 0; c < kSummaryColumns; ++c) {
        buffer += c ? "\t" : "";
        buffer += kSummaryColumnNames[c];
    }
    buffer += '\n';
    for (const SummaryGroup &group : groups) {
        for (int c = 0; c < kSummaryColumns; ++c) {
            buffer += c ? "\t" : "";
            formats::AppendTsvField(SummaryCell(group, SummaryColumn(c), statements), buffer);
        }
        buffer += '\n';
        out.FlushIfFull();
    }
}

void WriteJson(const std::vector<SummaryGroup> &groups, std::int64_t statements,
               TextEncoding encoding, OutputWriter &out)
{
    std::string &buffer = out.Buffer();
    for (const SummaryGroup &group : groups) {
        buffer += '{';
        for (int c = 0; c < kSummaryColumns; ++c) {
            const auto column = SummaryColumn(c);
            const std::string cell = SummaryCell(group, column, statements);
            buffer += c ? ",\"" : "\"";
            buffer += kSummaryColumnNames[c];
            buffer += "\":";
            if (!IsNumericSummaryColumn(column))
                formats::AppendJsonString(cell, buffer, encoding);
            else
                buffer += cell.empty() ? "null" : cell;
        }
        buffer += "}\n";
        out.FlushIfFull();
    }
}

} // namespace

void WriteSummary(const std::vector<SummaryGroup> &groups, std::int64_t statements, bool json,
                  TextEncoding encoding, OutputWriter &out)
{
    if (json)
        WriteJson(groups, statements, encoding, out);
    else
        WriteTsv(groups, statements, out);
}
