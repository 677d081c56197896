#include "dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

namespace ui {

const char *const kLogFileTypes =
    "All Files (*);;Log Files (*.log);;Text Files (*.txt);;SQL Log Files (*.sql)";
const char *const kExportFileTypes = "CSV Files (*.csv);;JSON Lines (*.jsonl)";

namespace {

// A name saved under one of the export types ends as that type's pattern
// says, so that the window writes that form.
QString WithExportEnding(const QString &name, const QString &filter)
{
    for (const char *ending : {".csv", ".jsonl"})
        if (filter.contains(QString("*") + ending + ")") &&
            !name.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return name + ending;
    return name;
}

} // namespace

namespace {

class RealDialogs : public DialogSeam {
public:
    std::optional<QString> OpenFile(QWidget *parent, const FileRequest &request) override
    {
        return RunFileDialog(parent, request, QFileDialog::AcceptOpen, openFilter_);
    }

    std::optional<QString> SaveFile(QWidget *parent, const FileRequest &request) override
    {
        const auto name = RunFileDialog(parent, request, QFileDialog::AcceptSave, saveFilter_);
        return name ? std::optional(WithExportEnding(*name, saveFilter_)) : std::nullopt;
    }

    std::optional<QFont> ChooseFont(QWidget *parent, const QFont &current) override
    {
        // The family and size the screen really shows: the dialog lists only
        // installed families and sizes in points, and would otherwise pick
        // a family and style of its own.
        const QFontInfo shown(current);
        QFont initial(shown.family());
        initial.setPointSizeF(shown.pointSizeF());
        initial.setWeight(static_cast<QFont::Weight>(shown.weight()));
        initial.setItalic(shown.italic());
        bool ok = false;
        const QFont font =
            QFontDialog::getFont(&ok, initial, parent, QString(), QFontDialog::MonospacedFonts);
        if (!ok)
            return std::nullopt;
        return font;
    }

    bool ConfirmWarning(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::Warning, "Warning", text,
                        QMessageBox::Ok | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    }

    void ShowError(const QString &caption, const QString &text) override
    {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
        box.exec();
    }

    void RunModal(QDialog &dialog) override { dialog.exec(); }

private:
    // Neither chooser requires the file to exist, asks before replacing or
    // adds an extension; each keeps the file type last confirmed in it.
    static std::optional<QString> RunFileDialog(QWidget *parent, const FileRequest &request,
                                                QFileDialog::AcceptMode mode, QString &filter)
    {
        QString types = kLogFileTypes;
        if (mode == QFileDialog::AcceptSave)
            types += QString(";;") + kExportFileTypes;
        QFileDialog dialog(parent, request.Title, request.Folder, types);
        dialog.setAcceptMode(mode);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (!filter.isEmpty())
            dialog.selectNameFilter(filter);
        dialog.selectFile(request.FileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        filter = dialog.selectedNameFilter();
        return dialog.selectedFiles().first();
    }

    QString openFilter_;
    QString saveFilter_;
};

DialogSeam *installed = nullptr;

} // namespace

DialogSeam &Dialogs()
{
    static RealDialogs real;
    return installed ? *installed : real;
}

void SetDialogs(DialogSeam *seam)
{
    installed = seam;
}

} // namespace ui
