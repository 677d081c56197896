#pragma once

#include <QFont>
#include <QString>
#include <optional>

class QDialog;
class QWidget;

// Every modal dialog the window shows goes through this seam, so that tests
// can answer dialogs without running a real modal loop.
namespace ui {

struct FileRequest {
    QString Title;
    QString Folder;   // initial folder; empty for the platform's default
    QString FileName; // proposed name
};

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    // Open-file and save-file choosers. Empty when cancelled.
    virtual std::optional<QString> OpenFile(QWidget *parent, const FileRequest &request) = 0;
    virtual std::optional<QString> SaveFile(QWidget *parent, const FileRequest &request) = 0;
    // Fixed-pitch fonts only; opens on `current`, the font the results show.
    virtual std::optional<QFont> ChooseFont(QWidget *parent, const QFont &current) = 0;
    // The warning box with "OK" (default) and "Cancel" (Escape). True for OK.
    virtual bool ConfirmWarning(QWidget *parent, const QString &text) = 0;
    // The application's error box: stop icon, one OK button.
    virtual void ShowError(const QString &caption, const QString &text) = 0;
    // Shows a dialog of the program's own modally until it closes.
    virtual void RunModal(QDialog &dialog) = 0;
};

// The seam in force: the real dialogs unless a test installed its own.
DialogSeam &Dialogs();
// Installs `seam` (nullptr restores the real dialogs); the caller keeps it.
void SetDialogs(DialogSeam *seam);

// The file types both file choosers offer.
extern const char *const kLogFileTypes;
// The save chooser's besides: a name saved under one of them gets its ending.
extern const char *const kExportFileTypes;

} // namespace ui
