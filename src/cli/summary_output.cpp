/*
 * Writes the summary's groups as TSV or as JSON lines, straight into the writer's buffer. Both
 * forms walk the groups in the given order, take each cell's text from SummaryCell and let the
 * buffer drain after a finished row. The last rows may still be in the buffer on return, so the
 * caller has to flush it. With no groups, TSV still gets its header row while JSON writes nothing.
 */
#include "summary_output.h"

#include "result_formats.h"

namespace {

std::string_view NameOf(SummaryColumn column)
{
    // The enumerator's value is the index, so the name table must keep the enumeration's order.
    return kSummaryColumnNames[static_cast<std::size_t>(column)];
}

void WriteTsv(const StatementSummary &summary, const std::vector<std::uint32_t> &order,
              const std::vector<SummaryColumn> &columns, OutputWriter &out)
{
    std::string &buffer = out.Buffer();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        buffer += c ? "\t" : "";
        buffer += NameOf(columns[c]);
    }
    buffer += '\n';
    for (const std::uint32_t index : order) {
        const SummaryGroup group = summary.Group(index);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            buffer += c ? "\t" : "";
            formats::AppendTsvField(SummaryCell(group, columns[c], summary.Statements()), buffer);
        }
        buffer += '\n';
        // Checked once per row, so the buffer can pass its threshold by up to a row.
        out.FlushIfFull();
    }
}

void WriteJson(const StatementSummary &summary, const std::vector<std::uint32_t> &order,
               const std::vector<SummaryColumn> &columns, TextEncoding encoding, OutputWriter &out)
{
    std::string &buffer = out.Buffer();
    for (const std::uint32_t index : order) {
        const SummaryGroup group = summary.Group(index);
        buffer += '{';
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const SummaryColumn column = columns[c];
            const std::string cell = SummaryCell(group, column, summary.Statements());
            buffer += c ? ",\"" : "\"";
            buffer += NameOf(column);
            buffer += "\":";
            // Numeric cells go out bare; an empty one becomes null, since nothing after the colon
            // would be invalid JSON.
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

void WriteSummary(const StatementSummary &summary, const std::vector<std::uint32_t> &order,
                  const std::vector<SummaryColumn> &columns, bool json, TextEncoding encoding,
                  OutputWriter &out)
{
    if (json)
        WriteJson(summary, order, columns, encoding, out);
    else
        WriteTsv(summary, order, columns, out);
}
