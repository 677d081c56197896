#include "main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <climits>

#include "about_form.h"
#include "application.h"
#include "busy_cursor.h"
#include "check_box.h"
#include "context_view.h"
#include "dialogs.h"
#include "edit_box.h"
#include "find_bar.h"
#include "results/file_names.h"
#include "results/results_file.h"
#include "results_output.h"
#include "spin_buttons.h"
#include "status_bar.h"
#include "status_panels.h"
#include "store/io_error.h"
#include "store/log_reader.h"
#include "string_grid.h"
#include "text/byte_text.h"
#include "text/letter_case.h"
#include "text_box.h"
#include "text_codec.h"
#include "tree_view.h"
#include "users/users_collector.h"

namespace {

// File names are the system's, not the log's: they go through the locale's
// encoding.
std::string PathBytes(const QString &name)
{
    return QFile::encodeName(name).toStdString();
}

QString PathText(std::string_view bytes)
{
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The dialog opens in the name's folder or, for a name without one, in the
// folder last used.
ui::FileRequest SplitForDialog(const QString &title, const QString &name, const QString &lastFolder)
{
    const std::string bytes = PathBytes(name);
    const QString folder = PathText(file_names::FolderPart(bytes));
    return {title, folder.isEmpty() ? lastFolder : folder, PathText(file_names::NamePart(bytes))};
}

// Names the file and the system's reason after the engine's words.
QString CannotOpenMessage(const QString &name, const CannotOpenLog &e)
{
    const QString reason = QString::fromLocal8Bit(e.Reason());
    if (name.isEmpty())
        return QString("%1: %2").arg(e.what(), reason);
    return QString("%1 \"%2\": %3").arg(e.what(), name, reason);
}

} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QWidget(parent),
      Operations({[] { QApplication::processEvents(); },
                  [this](Request request) { ui::RunHandler([&] { RunRequest(request); }); },
                  [this] { close(); }, [this](bool busy) { OperationsBusyChanged(busy); }})
{
    CreateControls();
    UsersShown = std::make_unique<UsersPanel>(*Users);
    CreateEncodingMenu();
    StopKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    StopKey->setEnabled(false);
    connect(StopKey, &QShortcut::activated, this, [this] {
        if (TotalCounter.Running()) {
            TotalCounter.Stop();
            StopKey->setEnabled(false);
            Status->SetPanelText(status_panel::kMessage, "Count of all matches stopped");
        }
        Operations.Stop();
    });
    FormCreate(nullptr);
}

TMainForm::~TMainForm()
{
    TotalCounter.Stop();
    FormDestroy(nullptr);
}

void TMainForm::FormCreate(QObject *)
{
    Session = LogSession();
    Results->SetCodec(LogCodec());
    FilteredLines.Clear(Session.Log());
    Updating = false;
    StartLineText->setText("0");
    LastStartLine = StartLine = 0;
    VisibleCount = PageStart = 0;
    LastInclude.clear();
    LastExclude.clear();
    LastDate.clear();
    OutputFileName.clear();
    FilenameExit(nullptr);
}

void TMainForm::FormDestroy(QObject *)
{
    LastPass.reset();
    FilteredLines.Clear(nullptr);
    Session = LogSession();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A running operation is given up first; the window closes once it has
    // unwound.
    if (Operations.DeferClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// --- Log import -----------------------------------------------------------

void TMainForm::FilenameExit(QObject *)
{
    OutputFileName = PathText(file_names::DefaultOutputName(PathBytes(Filename->text())));
}

void TMainForm::SelectBtnClick(QObject *)
{
    const auto request =
        SplitForDialog("Select an SQL Server Trace Log File", Filename->text(), OpenFolder);
    const auto chosen = ui::Dialogs().OpenFile(this, request);
    if (!chosen)
        return;
    OpenFolder = QFileInfo(*chosen).absolutePath();
    Filename->setText(*chosen);
    FilenameExit(nullptr);
}

void TMainForm::ImportBtnClick(QObject *Sender)
{
    if (Operations.MustDefer(Request::Import))
        return;
    ui::OperationQueue::Scope scope(Operations);
    if (Filename->text().isEmpty())
        SelectBtnClick(Sender);

    const QString name = Filename->text();
    const EncodingChoice encoding = ChosenEncodingFor(name);
    // The tree's items are made as it grows, while the import reads on, in
    // the encoding chosen: a detected one is known only at the end.
    UsersItems items(ui::TextCodec(encoding.value_or(TextEncoding::Windows1252)));
    std::optional<UsersCollector::Finished> users;
    {
        ui::BusyCursor busy;
        const std::string path = PathBytes(name);
        const std::uint64_t kilobytes = FileSizeOf(path) / 1024;
        ImportProgress->setMaximum(static_cast<int>(std::min<std::uint64_t>(kilobytes, INT_MAX)));
        ImportProgress->setValue(0);
        // The first block moves the bar at once: a warm log is read in less
        // time than one pause apart.
        bool first = true;
        const auto progress = [&](std::uint64_t bytesRead,
                                  const std::vector<UsersTree::User> *usersSoFar) {
            if (usersSoFar)
                items.Follow(*usersSoFar);
            if (bytesRead < 1024 || (!first && !Operations.PumpDue()))
                return !Operations.Cancelled();
            first = false;
            ImportProgress->setValue(static_cast<int>(
                std::min<std::uint64_t>(bytesRead / 1024, ImportProgress->maximum())));
            return Operations.Pump();
        };
        try {
            // Whole statements feed the tree statement by statement: their
            // pass builds it.
            users = Session.Import(path, encoding, !WholeChk->isChecked(), progress);
            ImportProgress->setValue(ImportProgress->maximum());
        } catch (const OperationCancelled &) {
            SayIfStopped("Import stopped");
            throw;
        } catch (const CannotOpenLog &e) {
            throw IoError(CannotOpenMessage(Filename->text(), e).toStdString());
        }
    }
    ShowImportedLog();
    if (users == UsersCollector::Finished::Grown && items.Codec() == LogCodec())
        UsersShown->KeepImported(std::move(items));
    ShowEncoding(encoding.has_value());
    RememberLog(name);
    // The title names the log.
    setWindowTitle(QFileInfo(name).fileName() + " - Sifterra for SQL Server");
    ApplyFilter(true);
}

// The views of the old log go; the new one's form decides the box or grid.
void TMainForm::ShowImportedLog()
{
    // Nothing of the old log's passes may hold its lines.
    LastPass.reset();
    TimesText.clear();
    Grid->Cells().Clear(Session.Log());
    Results->Clear();
    Results->SetCodec(LogCodec());
    // The lines around a result go with the results; the text of the old
    // log may be in another encoding.
    if (ContextView)
        ContextView->hide();
    ShowLineCount();
    // The box is empty until the pass fills it, which may fail.
    ShowFoundCount(0);
    Status->SetPanelText(status_panel::kVisible, "0 lines visible");
    Status->SetPanelText(status_panel::kRange, QString());
    UsersShown->Clear(Session.Encoding());

    if (Session.GridMode()) {
        Results->hide();
        Grid->show();
        CommentsChk->setEnabled(false);
        CommentsChk->setChecked(false);
        WrapOpt->setEnabled(false);
        WrapOpt->setChecked(false);
        for (int c = 0; c < kGridColumns; ++c)
            Grid->Cells().SetCell(c, 0, kGridHeaders[static_cast<std::size_t>(c)]);
    } else {
        Grid->hide();
        Results->show();
        CommentsChk->setEnabled(true);
        WrapOpt->setEnabled(true);
    }
}

void TMainForm::ShowLineCount()
{
    QString text = QString::number(Session.Lines().Count()) + " lines in log";
    if (Session.Lines().Grew() && !FollowChk->isChecked())
        text += " (file still growing: read up to its size when opened)";
    Status->SetPanelText(status_panel::kLogLines, text);
}

// --- Saving results -------------------------------------------------------

void TMainForm::SaveBtnClick(QObject *)
{
    if (Operations.MustDefer(Request::Save))
        return;
    ui::OperationQueue::Scope scope(Operations);
    Session.Lines().CheckUnchanged();
    const auto chosen = ui::Dialogs().SaveFile(
        this, SplitForDialog("Save Filtered Results", OutputFileName, SaveFolder));
    if (!chosen)
        return;
    OutputFileName = *chosen;
    SaveFolder = QFileInfo(OutputFileName).absolutePath();
    // The save reads the log while it writes: its own file would be lost.
    if (Session.Lines().IsFile(PathBytes(OutputFileName)))
        throw IoError(QString("%1 \"%2\": it is the log being read")
                          .arg(kCannotCreateOutputFile, OutputFileName)
                          .toStdString());
    if (QFileInfo::exists(OutputFileName) &&
        !ui::Dialogs().ConfirmWarning(this, "File already exists. Overwrite (y/n)"))
        return;

    ui::BusyCursor busy;
    ResultsFile file(PathBytes(OutputFileName));
    try {
        ApplyFilter(false);
        // The writing lets events run too, so that Esc stops it.
        if (const ExportForm form = ExportFormOf(OutputFileName); form != ExportForm::Lines)
            WriteExport(form);
        else
            file.WriteAndCommit(FilteredLines, [this] { return Operations.KeepGoing(); });
    } catch (const OperationCancelled &) {
        SayIfStopped("Save stopped");
        throw;
    }
    ShowLineCount();
    Status->SetPanelText(status_panel::kMessage,
                         "Saved " + ui::GroupedNumber(FilteredLines.SavedCount()) + " lines to " +
                             QFileInfo(OutputFileName).fileName());
}

// --- Long operations ------------------------------------------------------

namespace {

const QString kStopHint = "Esc stops";

} // namespace

// Panel 4 tells how to stop a running operation. Afterwards it shows the
// operation's outcome, if it left one, else the Users tree's selection.
void TMainForm::OperationsBusyChanged(bool busy)
{
    // The next operation makes the total in hand stale.
    if (busy)
        TotalCounter.Stop();
    StopKey->setEnabled(busy || TotalCounter.Running());
    if (busy)
        Status->SetPanelText(status_panel::kMessage, kStopHint);
    else if (Status->PanelText(status_panel::kMessage) == kStopHint)
        Status->SetPanelText(status_panel::kMessage, IdleText());
}

void TMainForm::SayIfStopped(const QString &message)
{
    if (Operations.Stopping())
        Status->SetPanelText(status_panel::kMessage, message);
}

// --- About ----------------------------------------------------------------

void TMainForm::AboutBtnClick(QObject *)
{
    auto *about = new TAboutForm(this);
    ui::Dialogs().RunModal(*about);
    about->deleteLater();
}

// --- Option controls ------------------------------------------------------

void TMainForm::RunIfAutomatic()
{
    if (AutoFilter->isChecked() && !ApplyingSettings)
        ApplyFilter(false);
}

void TMainForm::GeneralChkClick(QObject *)
{
    if (Updating)
        return;
    Updating = true;
    AllChk->setChecked(false);
    Updating = false;
    RunIfAutomatic();
}

void TMainForm::AllChkClick(QObject *)
{
    if (Updating)
        return;
    if (AllChk->isChecked()) {
        Updating = true;
        OptionBoxes->ClearKinds();
        Updating = false;
    }
    RunIfAutomatic();
}

void TMainForm::AutoFilterClick(QObject *)
{
    FilterBtn->setEnabled(!AutoFilter->isChecked());
    RunIfAutomatic();
}

void TMainForm::FilterBtnClick(QObject *)
{
    GroupFilter.reset();
    ApplyFilter(false);
}

void TMainForm::UsersDblClick(QObject *)
{
    ApplyFilter(false);
}

void TMainForm::ScreenStopChkClick(QObject *)
{
    RunIfAutomatic();
}

// The boxes keep the letters as typed: upper case would turn \d, \s, \w and
// \b into their opposites. A literal text is shown and matched in upper case.
void TMainForm::RegexChkClick(QObject *)
{
    ShowTextsAsMatched();
    FindBar->SetRegex(RegexChk->isChecked());
    RunIfAutomatic();
    UpdateFindHits();
}

void TMainForm::ShowTextsAsMatched()
{
    for (ui::EditBox *box : {IncludeText, ExcludeText})
        box->SetShownUpperCase(!RegexChk->isChecked());
}

QString TMainForm::MatchedText(const ui::EditBox *box) const
{
    QString text = box->text();
    if (!RegexChk->isChecked())
        ui::UpperCaseLetters(text);
    return text;
}

void TMainForm::WholeChkClick(QObject *)
{
    RunIfAutomatic();
}

void TMainForm::WrapOptClick(QObject *)
{
    Results->SetWordWrap(WrapOpt->isChecked());
}

// Only a change of the text as matched counts: with "Regex" off, a change of
// case alone finds the same lines.
void TMainForm::EditTextExit(ui::EditBox *box, QString &last)
{
    if (MatchedText(box) == last)
        return;
    RunIfAutomatic();
    last = MatchedText(box);
}

// Enter: what leaving the box does, then what Filter does unless leaving it
// has filtered already (AutoFilter).
void TMainForm::EditBoxEnter(ui::EditBox *box, void (TMainForm::*exit)(QObject *))
{
    const int passes = Passes;
    (this->*exit)(box);
    if (Passes == passes)
        FilterBtnClick(box);
}

void TMainForm::IncludeTextExit(QObject *)
{
    EditTextExit(IncludeText, LastInclude);
}

void TMainForm::ExcludeTextExit(QObject *)
{
    EditTextExit(ExcludeText, LastExclude);
}

void TMainForm::DateTextExit(QObject *)
{
    EditTextExit(DateText, LastDate);
}

void TMainForm::StartLineTextExit(QObject *)
{
    if (StartLineText->text().isEmpty())
        StartLineText->setText("0");
    const std::string typed = StartLineText->text().toStdString();
    const auto value = text::ParseInt32(typed);
    if (!value)
        throw std::invalid_argument(text::NotAnIntegerMessage(typed));
    StartLine = *value;
    if (StartLine == LastStartLine)
        return;
    RunIfAutomatic();
    LastStartLine = StartLine;
}

void TMainForm::StartChgDownClick(QObject *Sender)
{
    PageStart = PageStart - VisibleCount > 0 ? PageStart - VisibleCount : 0;
    StartLineText->setText(QString::number(PageStart));
    StartLineTextExit(Sender);
}

void TMainForm::StartChgUpClick(QObject *Sender)
{
    PageStart += VisibleCount;
    StartLineText->setText(QString::number(PageStart));
    StartLineTextExit(Sender);
}

void TMainForm::UserChkClick(QObject *)
{
    Users->setEnabled(UserChk->isChecked());
    Users->clearSelection();
    if (UserChk->isChecked())
        return;
    RunIfAutomatic();
}

void TMainForm::UsersChange(QObject *)
{
    SelectionText = UsersShown->SelectionText();
    if (!Operations.Busy())
        Status->SetPanelText(status_panel::kMessage, IdleText());
}

// --- Grid sizing and fonts ------------------------------------------------

void TMainForm::SetGridColWidth(std::int64_t Row)
{
    for (int c = 0; c < kGridColumns; ++c) {
        const auto length = static_cast<std::int64_t>(Grid->Cells().Cell(c, Row).size());
        auto &chars = ColChars[static_cast<std::size_t>(c)];
        if (Row == 0 || length > chars)
            chars = length;
    }
}

void TMainForm::SetGridFont()
{
    // Widths past this would only overflow: no screen is that wide.
    constexpr std::int64_t kMaxWidth = 1 << 20;
    const std::int64_t x = QFontMetrics(Grid->font()).horizontalAdvance('X');
    for (int c = 0; c < kGridColumns; ++c) {
        if (c == kCommandCol)
            continue;
        // The 4 pixels of the old rule, and the style's own cell margins.
        const std::int64_t width =
            ColChars[static_cast<std::size_t>(c)] * x + 4 + Grid->CellMargins();
        const int w = static_cast<int>(std::min(width, kMaxWidth));
        if (Grid->ColWidth(c) != w)
            Grid->SetColWidth(c, w);
    }
}

void TMainForm::ResultsDblClick(QObject *, std::int64_t Line)
{
    if (Line <= 0 || Line > Session.Lines().Count())
        return;
    if (!ContextView)
        ContextView = new TContextView(this);
    // The log imported last is the first of the recent ones; the marks are
    // those of the pass that found the line.
    ContextView->ShowAround(Session.Log(), Line - 1, QFileInfo(RecentLogs.value(0)).fileName(),
                            Results->font(), Results->Highlighter());
}

void TMainForm::TakeResultsFont(const QFont &font)
{
    Results->setFont(font);
    Grid->setFont(font);
    Grid->SetDefaultRowHeight(QFontInfo(Grid->font()).pixelSize() + 6);
    SetGridFont();
}
