// Saving the results as CSV or JSON lines, chosen by the name's ending.
#include "main_form.h"

#include <QFileInfo>
#include <QSaveFile>
#include <charconv>

#include "export/csv_fields.h"
#include "result_formats.h"
#include "store/io_error.h"
#include "string_grid.h"
#include "text_codec.h"

TMainForm::ExportForm TMainForm::ExportFormOf(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == "csv")
        return ExportForm::Csv;
    if (suffix == "jsonl")
        return ExportForm::JsonLines;
    return ExportForm::Lines;
}

namespace {

void AppendNumber(std::int64_t number, std::string &out)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

} // namespace

// The rows of the grid, or the entries of the text form, as the pass just
// left them: JSON lines as the command's --json writes them, CSV in UTF-8.
QByteArray TMainForm::ExportBytes(ExportForm form) const
{
    const TextEncoding encoding = LogLines->Encoding();
    std::string out;
    if (GridMode) {
        const ui::GridCells &cells = Grid->Cells();
        // An empty grid still shows one empty row.
        std::vector<std::int64_t> rows;
        for (std::int64_t r = 1; FilteredLines.Count() > 0 && r < cells.RowCount(); ++r)
            rows.push_back(r);
        if (form == ExportForm::Csv)
            return Grid->RowsText(rows, ui::StringGrid::RowsForm::Csv).toUtf8();
        for (const std::int64_t r : rows) {
            out += "{\"line\":";
            AppendNumber(cells.RowNumber(r), out);
            for (int c = 0; c < kGridColumns; ++c) {
                out += ',';
                formats::AppendJsonString(cells.Cell(c, 0), out, TextEncoding::Windows1252);
                out += ':';
                formats::AppendJsonString(cells.Cell(c, r), out, encoding);
            }
            out += "}\n";
        }
        return QByteArray::fromStdString(out);
    }
    if (form == ExportForm::Csv) {
        csv::AppendField("Line", out);
        out += ',';
        csv::AppendField("Text", out);
        out += csv::kRowEnd;
    }
    for (std::int64_t i = 0; i < FilteredLines.Count(); ++i) {
        const std::string text = FilteredLines[i];
        if (form == ExportForm::Csv) {
            csv::AppendField(std::to_string(FilteredLines.LineOf(i) + 1), out);
            out += ',';
            csv::AppendField(LogCodec().ToQString(text).toStdString(), out);
            out += csv::kRowEnd;
            continue;
        }
        out += "{\"line\":";
        AppendNumber(FilteredLines.LineOf(i) + 1, out);
        out += ",\"text\":";
        formats::AppendJsonString(text, out, encoding);
        out += "}\n";
    }
    return QByteArray::fromStdString(out);
}

// Replaces the file only once every byte is written.
void TMainForm::WriteExport(ExportForm form)
{
    const QByteArray bytes = ExportBytes(form);
    QSaveFile file(OutputFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IoError("Cannot write \"" + OutputFileName.toStdString() +
                      "\": " + file.errorString().toStdString());
}
