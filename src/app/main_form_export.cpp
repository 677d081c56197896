// Saving the results as CSV or JSON lines, chosen by the name's ending.
#include "main_form.h"

#include <QFileInfo>
#include <QSaveFile>

#include "export/csv_fields.h"
#include "export/event_headers.h"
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

// The rows of the grid, or the entries of the text form, as the pass just
// left them: JSON lines as the command's --json writes them, CSV in UTF-8.
QByteArray TMainForm::ExportBytes(ExportForm form) const
{
    const TextEncoding encoding = Session.Lines().Encoding();
    std::string out;
    if (Session.GridMode()) {
        const ui::GridCells &cells = Grid->Cells();
        // An empty grid still shows one empty row.
        std::vector<std::int64_t> rows;
        for (std::int64_t r = 1; FilteredLines.Count() > 0 && r < cells.RowCount(); ++r)
            rows.push_back(r);
        if (form == ExportForm::Csv)
            return Grid->RowsText(rows, ui::StringGrid::RowsForm::Csv).toUtf8();
        for (const std::int64_t r : rows) {
            formats::AppendRowJson(
                cells.RowNumber(r), [&](int c) { return std::string_view(cells.Cell(c, r)); },
                encoding, out);
            out += '\n';
        }
        return QByteArray::fromStdString(out);
    }
    if (form == ExportForm::Csv) {
        csv::AppendField("Line", out);
        out += ',';
        csv::AppendField("Text", out);
        out += csv::kRowEnd;
    }
    EventHeaderSweep headers(Session.Log());
    for (std::int64_t i = 0; i < FilteredLines.Count(); ++i) {
        const std::string text = FilteredLines[i];
        if (form == ExportForm::Csv) {
            csv::AppendField(std::to_string(FilteredLines.LineOf(i) + 1), out);
            out += ',';
            csv::AppendField(LogCodec().ToQString(text).toStdString(), out);
            out += csv::kRowEnd;
            continue;
        }
        // Each line with the user, connection and time of its header.
        const std::int64_t line = FilteredLines.LineOf(i);
        formats::AppendTextJson(line + 1, text, headers.At(line), encoding, out);
        out += '\n';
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
