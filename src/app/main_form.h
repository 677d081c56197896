#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "find/result_hits.h"
#include "found_total_counter.h"
#include "operation_queue.h"
#include "option_panel.h"
#include "pass/pass_options.h"
#include "records/option_boxes.h"
#include "records/trace_record.h"
#include "results/filtered_lines.h"
#include "session/log_session.h"
#include "users/users_tree.h"
#include "users_panel.h"

class QAction;
class QDragMoveEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSettings;
class QShortcut;
class QTimer;
class ResultsOutput;
class TContextView;
class TSummaryView;
class TTimelineView;

namespace ui {
class CheckBox;
class DropDownButton;
class EditBox;
class FindBar;
class SpinButtons;
class StatusBar;
class StringGrid;
class TextBox;
class TreeView;
} // namespace ui

// The main window: its controls, its state and its event handlers, and the
// filter pass that ties them together.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Event handlers, named after their control and event.
    void SelectBtnClick(QObject *Sender);
    void ImportBtnClick(QObject *Sender);
    void FormCreate(QObject *Sender);
    void FormDestroy(QObject *Sender);
    void WrapOptClick(QObject *Sender);
    void GeneralChkClick(QObject *Sender);
    void StartLineTextExit(QObject *Sender);
    void UserChkClick(QObject *Sender);
    void UsersDblClick(QObject *Sender);
    void IncludeTextExit(QObject *Sender);
    void ExcludeTextExit(QObject *Sender);
    void FilterBtnClick(QObject *Sender);
    void StartChgDownClick(QObject *Sender);
    void StartChgUpClick(QObject *Sender);
    void UsersChange(QObject *Sender);
    void SaveBtnClick(QObject *Sender);
    void FilenameExit(QObject *Sender);
    void DateTextExit(QObject *Sender);
    void AboutBtnClick(QObject *Sender);
    void AllChkClick(QObject *Sender);
    void AutoFilterClick(QObject *Sender);
    void ResultsMouseDown(QObject *Sender, Qt::MouseButton Button);
    // The results' menu (a right click): copy, select all, copy the grid's
    // rows as CSV, and the font dialog.
    void ResultsCopyClick(QObject *Sender);
    void ResultsSelectAllClick(QObject *Sender);
    void ResultsCsvClick(QObject *Sender);
    void ResultsFontClick(QObject *Sender);
    // A double click on a result line or row: the log around its `Line`
    // (1-based; 0 for none) in the context view.
    void ResultsDblClick(QObject *Sender, std::int64_t Line);
    void SetGridFont();
    void SetGridColWidth(std::int64_t Row);
    void ScreenStopChkClick(QObject *Sender);
    void RegexChkClick(QObject *Sender);
    void WholeChkClick(QObject *Sender);
    // Groups the statements the options select and shows them in the
    // summary window, by a pass of its own; the results stay as they are.
    void SummaryBtnClick(QObject *Sender);
    // Shows only the statements of the summary's group `statement` (its
    // normalised text) in the results, until the next Filter or summary.
    void ShowGroup(const std::string &statement);
    // Opens the timeline on the group's statements (all of the log's
    // events, the group's as the ones selected); an empty text opens it as
    // TimelineBtn does.
    void ShowGroupTimeline(const std::string &statement);
    void FromTextExit(QObject *Sender);
    void ToTextExit(QObject *Sender);
    // Opens the timeline, which every pass refreshes while it is open.
    void TimelineBtnClick(QObject *Sender);
    // Bars dragged over in the timeline: their span becomes the range.
    void TimelineViewRangePick(QObject *Sender, EventTime From, EventTime To);
    // A file dragged over the window or one of its edit boxes.
    void FormDragOver(QObject *Sender, QDragMoveEvent *Event);
    void FormDragDrop(QObject *Sender, QDropEvent *Event);

    // A log picked in the drop-down of "...": imported as a dropped one is.
    void RecentMenuClick(QAction *Sender);

    // The encoding menu of "Log Filename:" (a right click on it): a choice
    // imports the log again in that encoding, or detects it again.
    void StaticText1ContextPopup(QObject *Sender, const QPoint &Pos);
    void EncodingMenuClick(QAction *Sender);

    // Find in the results: Ctrl+F opens the bar, F3 and Shift+F3 (or its
    // buttons) step to the next and previous place through all the results.
    void FindKeyPress(QObject *Sender);
    void FindTextChange(QObject *Sender);
    void FindNextClick(QObject *Sender);
    void FindPrevClick(QObject *Sender);
    void FindBarClose(QObject *Sender);

    // Type to filter: an edit of the include or exclude box, and the pause
    // after it.
    void FilterTextEdited(QObject *Sender);
    void TypingTimerTimer(QObject *Sender);
    static constexpr int kTypingPause = 300; // milliseconds

    // Puts the name into "Log Filename:" as if typed and left, and imports it
    // once the events now pending have run.
    void OpenLogFile(const QString &Name);

    // What the window remembers between runs, in the user's settings. Restoring
    // runs no pass; a missing or damaged file leaves the window as it is.
    void RestoreSettings();
    void SaveSettings();
    // How many logs the drop-down of "..." offers.
    static constexpr int kRecentLogs = 10;

    // Read-only views for tests and benchmarks.
    const ::LogLines &Log() const { return Session.Lines(); }
    const ::FilteredLines &Filtered() const { return FilteredLines; }
    const UsersTree &UsersData() const { return Session.Users(); }
    const QString &OutputName() const { return OutputFileName; }
    bool IsGridMode() const { return Session.GridMode(); }
    std::int32_t CurrentStartLine() const { return StartLine; }
    std::int64_t PageOrigin() const { return PageStart; }
    std::int64_t LastVisibleCount() const { return VisibleCount; }
    // Passes run since the window was created.
    int PassCount() const { return Passes; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Request = ui::OperationQueue::Request;

    void CreateControls();
    void CreateGroupControls();
    void CreateFindControls();
    void CreateResultsMenu();
    void CreateTypingTimer();
    void CreateFollowControls();
    void FollowChkClick(QObject *Sender);
    void FollowTimerTimer(QObject *Sender);
    // The results again over the log grown by a look from line `from` on,
    // the view kept at the end if it was there, the Users tree's node kept.
    void ShowGrownLog(std::int64_t from);
    // The last pass goes on over the lines from `from` on, if it can; false
    // when it cannot.
    bool ResumeLastPass(std::int64_t from);
    // What "Save Results to..." writes besides the plain lines.
    enum class ExportForm { Lines, Csv, JsonLines };
    static ExportForm ExportFormOf(const QString &name);
    QByteArray ExportBytes(ExportForm form) const;
    void WriteExport(ExportForm form);
    void UpdateFindHits();
    void ShowFindCount();
    void FindStep(bool forward);
    // Whether a statement belongs to the summary's group the results are
    // filtered by.
    std::function<bool(std::string_view)> GroupTest() const;
    void ShowFindHit(std::int64_t index, bool forward);
    void SetTabOrder();
    void ConnectHandlers();
    void PlaceAnchored();

    void ApplyFilter(bool BuildUsers);
    // Runs `run` (LastPass's run, or its going on), then shows what it
    // found, on every way out; `usersBuilt`: the Users tree was made anew.
    // `all` counts every unit, should a full view stop the pass.
    void RunLastPass(bool usersBuilt, FoundTotalCounter::Job all, const std::function<void()> &run);
    void CheckExpressions();
    void RunIfAutomatic();
    void ShowLineCount();
    void ShowFoundCount(std::int64_t FoundCount);
    void CountAllFound(std::int64_t shown, FoundTotalCounter::Job all);
    void ShowImportedLog();
    void EditTextExit(ui::EditBox *box, QString &last);
    void KeepOnScreen();
    void RememberLog(const QString &name);
    void ShowRecentLogs();
    void TakeResultsFont(const QFont &font);
    void SaveOptions(QSettings &settings);
    void CreateEncodingMenu();
    EncodingChoice ChosenEncodingFor(const QString &name) const;
    void ShowEncoding(bool chosen);
    QString IdleText() const;
    void ShowTimes();
    // The text of the include or exclude box as the pass matches it.
    QString MatchedText(const ui::EditBox *box) const;
    void ShowTextsAsMatched();
    // The text conversion of the log in hand, which every view of it uses.
    ui::TextCodec LogCodec() const { return ui::TextCodec(Session.Encoding()); }
    void RestoreOptions(const QSettings &settings);

    FilterOptions CurrentOptions() const;
    // The options and the tree's selection, as a pass takes them at its start.
    PassOptions CurrentPassOptions() const;

    void EditBoxEnter(ui::EditBox *box, void (TMainForm::*exit)(QObject *));
    void RunRequest(Request request);
    void OperationsBusyChanged(bool busy);
    void SayIfStopped(const QString &message);

    // Controls.
    ui::TextBox *Results = nullptr;
    ui::StringGrid *Grid = nullptr;
    ui::EditBox *Filename = nullptr;
    ui::DropDownButton *SelectBtn = nullptr;
    QMenu *RecentMenu = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *StaticText1 = nullptr;
    QPushButton *ImportBtn = nullptr;
    QProgressBar *ImportProgress = nullptr;
    ui::StatusBar *Status = nullptr;
    ui::CheckBox *WrapOpt = nullptr;
    ui::TreeView *Users = nullptr;
    ui::CheckBox *UserChk = nullptr;
    QPushButton *SaveBtn = nullptr;
    ui::CheckBox *AutoFilter = nullptr;
    QPushButton *FilterBtn = nullptr;
    QPushButton *AboutBtn = nullptr;
    QPushButton *SummaryBtn = nullptr;
    ui::CheckBox *CommentsChk = nullptr;
    ui::CheckBox *ActiveChk = nullptr;
    ui::CheckBox *NewChk = nullptr;
    ui::CheckBox *StartChk = nullptr;
    ui::CheckBox *SelectChk = nullptr;
    ui::CheckBox *UpdateChk = nullptr;
    ui::CheckBox *InsertChk = nullptr;
    ui::CheckBox *EndChk = nullptr;
    ui::CheckBox *SetChk = nullptr;
    ui::CheckBox *DeleteChk = nullptr;
    ui::CheckBox *RevChk = nullptr;
    QLabel *StaticText2 = nullptr;
    ui::EditBox *StartLineText = nullptr;
    QLabel *StaticText3 = nullptr;
    QLabel *StaticText4 = nullptr;
    ui::EditBox *IncludeText = nullptr;
    ui::EditBox *ExcludeText = nullptr;
    ui::CheckBox *AllChk = nullptr;
    ui::CheckBox *ScreenStopChk = nullptr;
    ui::CheckBox *RegexChk = nullptr;
    ui::CheckBox *WholeChk = nullptr;
    ui::CheckBox *CreateChk = nullptr;
    ui::CheckBox *DropChk = nullptr;
    ui::CheckBox *ExecChk = nullptr;
    ui::CheckBox *GrantChk = nullptr;
    ui::CheckBox *RevokeChk = nullptr;
    ui::CheckBox *KillChk = nullptr;
    ui::CheckBox *FollowChk = nullptr;
    QTimer *FollowTimer = nullptr;
    ui::EditBox *DateText = nullptr;
    QLabel *StaticText5 = nullptr;
    ui::SpinButtons *StartChg = nullptr;
    QPushButton *TimelineBtn = nullptr;
    // The timeline window, hidden until TimelineBtn opens it, holds the
    // range boxes.
    TTimelineView *TimelineView = nullptr;
    ui::EditBox *FromText = nullptr;
    ui::EditBox *ToText = nullptr;
    TContextView *ContextView = nullptr; // made at the first double click
    QTimer *TypingTimer = nullptr;
    QObject *TypedBox = nullptr; // the box typed in last
    QMenu *ResultsMenu = nullptr;
    QAction *ResultsCsvAction = nullptr;
    ui::FindBar *FindBar = nullptr; // under the results while open
    QShortcut *FindKey = nullptr;
    QShortcut *FindNextKey = nullptr;
    QShortcut *FindPrevKey = nullptr;
    TSummaryView *SummaryView = nullptr; // made at the first summary
    // The summary's group the results are filtered by, if any.
    std::optional<std::string> GroupFilter;
    // The option boxes of kOptionBoxes.
    std::unique_ptr<OptionPanel> OptionBoxes;

    // State.
    LogSession Session;
    ::FilteredLines FilteredLines;
    // The last pass and its output, which Follow carries on over the lines
    // appended since when it can, and the summary's group it filters by.
    std::unique_ptr<ResultsOutput> LastOutput;
    std::unique_ptr<FilterPass> LastPass;
    std::function<bool(std::string_view)> LastPassGroup;
    // The Users tree was made from whole statements, not from lines.
    bool UsersFromStatements = false;
    std::int32_t LastStartLine = 0;
    std::int32_t StartLine = 0;
    std::int64_t VisibleCount = 0;
    std::int64_t PageStart = 0;
    std::array<std::int64_t, kGridColumns> ColChars{};
    QString LastInclude;
    QString LastExclude;
    QString LastDate;
    QString LastFrom;
    QString LastTo;
    QString OutputFileName;
    bool Updating = false;

    // The Users view over the session's tree.
    std::unique_ptr<UsersPanel> UsersShown;
    int Passes = 0;
    // Every result of the options last searched, from the first on, and the
    // find text's places in them; CurrentHit is the one selected (-1: none).
    std::optional<::FilteredLines> AllResults;
    FilterOptions AllResultsFilter;
    std::string AllResultsSelection;
    // The log's lines then: Follow grows the log in place.
    std::int64_t AllResultsLogLines = 0;
    QString FindHitsText;
    ResultHits Hits;
    std::int64_t CurrentHit = -1;
    ui::OperationQueue Operations;
    QShortcut *StopKey = nullptr; // Esc, while an operation or the total count runs
    // The total beside results that "Stop on full box" cut short.
    FoundTotalCounter TotalCounter{this};
    QString SelectionText; // panel 4 when it has nothing else to say
    QString EncodingText;  // ... and when no user is selected either
    QString TimesText;     // ... beside it: what the times of the log told
    QMenu *EncodingMenu = nullptr;
    // The encoding the user chose, for the log of that name.
    EncodingChoice ChosenEncoding;
    QString EncodingChosenFor;

    // Remembered between runs.
    QStringList RecentLogs; // most recent first
    QString OpenFolder;     // of the file last picked with "..."
    QString SaveFolder;     // of the results file last chosen
    bool ApplyingSettings = false;
};
