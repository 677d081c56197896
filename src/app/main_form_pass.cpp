// The filter pass as the window runs it: options read from the controls,
// results written to the text box or the grid, events let run while it works.
#include "main_form.h"

#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "application.h"
#include "busy_cursor.h"
#include "check_box.h"
#include "edit_box.h"
#include "pass/filter_pass.h"
#include "pass/line_matcher.h"
#include "status_bar.h"
#include "store/io_error.h"
#include "string_grid.h"
#include "summary/statement_normaliser.h"
#include "text_box.h"
#include "timeline_view.h"
#include "tree_view.h"

// The window as the pass's output: what the text box and the grid take, and
// "Stop on full box", decide when a pass ends early.
class TMainForm::PassWindow : public PassOutput {
public:
    PassWindow(TMainForm &form, bool stopWhenFull) : form_(form), stopWhenFull_(stopWhenFull) {}

    Taken AddTextLine(std::int64_t line, std::string_view text) override
    {
        const std::int64_t lines = form_.Results->AddLine(text, line + 1);
        if (lines > boxLines_) {
            boxLines_ = lines;
            return Taken::Shown;
        }
        return stopWhenFull_ ? Taken::Stop : Taken::NotShown;
    }

    Taken AddGridRow(const TraceRecord &record, const LineView &line) override
    {
        const std::int64_t row = ++gridRows_;
        ui::GridCells &cells = form_.Grid->Cells();
        cells.SetRowCount(row + 1);
        cells.SetLogRow(row, line.Line, line.LineText, record.RecordCols);
        form_.SetGridColWidth(row);
        // The grid is full once it holds 500 data rows besides its header.
        return stopWhenFull_ && row + 1 > kMaxGridRows ? Taken::Stop : Taken::Shown;
    }

    void ShowFoundCount(std::int64_t FoundCount) override { form_.ShowFoundCount(FoundCount); }

    Pause OfferPause() override
    {
        return form_.Operations.KeepGoing() ? Pause::Continue : Pause::Cancel;
    }

private:
    static constexpr std::int64_t kMaxGridRows = 500;

    TMainForm &form_;
    bool stopWhenFull_;
    std::int64_t boxLines_ = 0;
    std::int64_t gridRows_ = 0;
};

void TMainForm::ShowFoundCount(std::int64_t FoundCount)
{
    Status->SetPanelText(1, QString::number(FoundCount) + " lines found");
}

void TMainForm::RunRequest(Request request)
{
    switch (request) {
    case Request::Pass:
        ApplyFilter(false);
        break;
    case Request::Import:
        ImportBtnClick(nullptr);
        break;
    case Request::Save:
        SaveBtnClick(nullptr);
        break;
    }
}

FilterOptions TMainForm::CurrentOptions() const
{
    FilterOptions o;
    for (std::size_t i = 0; i < kOptionBoxCount; ++i)
        o.*kOptionBoxes[i].Field = OptionChecks[i]->isChecked();
    const ui::TextCodec codec = LogCodec();
    o.IncludeText = codec.ToBytes(MatchedText(IncludeText));
    o.ExcludeText = codec.ToBytes(MatchedText(ExcludeText));
    o.DateText = codec.ToBytes(DateText->text());
    o.FromText = codec.ToBytes(FromText->text());
    o.ToText = codec.ToBytes(ToText->text());
    o.StartLine = StartLine;
    // A group of the summary is a group of whole statements.
    o.WholeChk = o.WholeChk || GroupFilter.has_value();
    return o;
}

PassOptions TMainForm::CurrentPassOptions() const
{
    return PassOptions(CurrentOptions(), CurrentTreeSelection());
}

// The selected node by the texts the tree holds for it, byte for byte.
std::optional<TreeSelection> TMainForm::CurrentTreeSelection() const
{
    const QTreeWidgetItem *item = Users->SelectedItem();
    if (!item)
        return std::nullopt;
    std::optional<TreeSelection> node(std::in_place);
    const ui::TextCodec codec = LogCodec();
    node->Text = codec.ToBytes(item->text(0));
    if (const QTreeWidgetItem *parent = item->parent()) {
        node->HasParent = true;
        node->ParentText = codec.ToBytes(parent->text(0));
    }
    return node;
}

void TMainForm::ShowUsers()
{
    UserItems.Follow(UsersNodes.Users());
    Users->Clear();
    Users->addTopLevelItems(UserItems.Take());
}

// An invalid expression is told in panel 4, with its box marked, before the
// results are cleared; no pass runs.
void TMainForm::CheckExpressions()
{
    const std::pair<ui::EditBox *, const char *> boxes[] = {{IncludeText, "Include lines with:"},
                                                            {ExcludeText, "Exclude lines with:"}};
    for (const auto &[box, caption] : boxes)
        box->SetMarked(false);
    if (!RegexChk->isChecked())
        return;
    for (const auto &[box, caption] : boxes) {
        try {
            LineMatcher(LogCodec().ToBytes(box->text()), true, LogLines->Letters());
        } catch (const InvalidExpression &e) {
            box->SetMarked(true);
            Status->SetPanelText(4, QString(caption) + " " + QString::fromUtf8(e.what()));
            throw OperationCancelled();
        }
    }
}

std::function<bool(std::string_view)> TMainForm::GroupTest() const
{
    return [group = GroupFilter.value_or(""),
            normalised = std::string()](std::string_view text) mutable {
        NormaliseStatement(text, normalised);
        return normalised == group;
    };
}

void TMainForm::ApplyFilter(bool BuildUsers)
{
    if (Operations.MustDefer(Request::Pass))
        return;
    CheckExpressions();
    // A range that cannot be read is told before the results are cleared.
    const ui::TextCodec codec = LogCodec();
    (void)ReadTimeRange(codec.ToBytes(FromText->text()), codec.ToBytes(ToText->text()),
                        Times.Order ? std::optional(Times.Order->Order) : std::nullopt);
    ui::OperationQueue::Scope scope(Operations);
    // A changed log is refused before anything on screen changes.
    LogLines->CheckUnchanged();
    ui::BusyCursor busy;
    ++Passes;
    // The import has mostly read the tree with the log already: the tree of
    // lines, not the one of whole statements.
    bool buildUsers = BuildUsers;
    if (BuildUsers)
        UserItems = UsersItems(LogCodec());
    if (BuildUsers && ImportedUsers && !WholeChk->isChecked()) {
        UsersNodes = std::move(*ImportedUsers);
        UserItems = std::move(ImportedUserItems);
        ImportedUsers.reset();
        buildUsers = false;
    }

    Results->Clear();
    const LineMatcher marks(LogCodec().ToBytes(MatchedText(IncludeText)), RegexChk->isChecked(),
                            LogLines->Letters());
    Results->SetHighlight(marks);
    Grid->SetHighlight(marks);
    ui::GridCells &cells = Grid->Cells();
    cells.Clear(LogLines);
    cells.SetRowCount(2);
    Grid->SetDefaultRowHeight(std::abs(QFontInfo(Grid->font()).pixelSize()) + 6);
    SetGridColWidth(0);
    (GridMode ? static_cast<QWidget *>(Grid) : Results)->hide();
    if (BuildUsers)
        Users->hide();

    // What the pass reads at its start; the controls may change while it runs.
    const std::int32_t startLine = StartLine;
    const PassOptions options = CurrentPassOptions();
    PassWindow window(*this, options.Filter.ScreenStopChk);
    PassContext context{LogLines, GridMode, buildUsers, Record, UsersNodes, FilteredLines};
    if (ImportedRecordEnd)
        context.LogEnd = &*ImportedRecordEnd;
    const std::function<bool(std::string_view)> inGroup = GroupTest();
    if (GroupFilter)
        context.StatementFilter = &inGroup;
    Times.CountTimeline = TimelineView->isVisible();
    context.Times = &Times;
    FilterPass pass(std::move(context), options, window);
    // Shown on every way out, with what was written so far.
    const auto cleanUp = [&] {
        ShowFoundCount(pass.FoundCount());
        if (GridMode) {
            Grid->show();
            SetGridFont();
        } else {
            Results->show();
        }
        if (BuildUsers) {
            ShowUsers();
            Users->show();
        }
        const std::int64_t shown = pass.ShownCount();
        Status->SetPanelText(2, QString::number(shown) + " lines visible");
        Status->SetPanelText(3, shown == 0 ? QString()
                                           : "Range: " + QString::number(startLine) + " to " +
                                                 QString::number(startLine + shown - 1));
        VisibleCount = shown;
        ShowTimes();
    };
    try {
        pass.Run();
        // Lines read after an edit in place are no longer the log's.
        LogLines->CheckUnchanged();
    } catch (const OperationCancelled &) {
        cleanUp();
        SayIfStopped("Stopped after " + ui::GroupedNumber(pass.LinesRead()) + " of " +
                     ui::GroupedNumber(LogLines->Count()) + " lines");
        throw;
    } catch (const std::bad_alloc &) {
        cleanUp();
        Status->SetPanelText(4, "Stopped: out of memory");
        throw;
    } catch (const IoError &e) {
        cleanUp();
        if (e.what() == std::string_view(kLogFileChanged))
            Status->SetPanelText(1, kLogChangedWhileRead);
        throw;
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    UpdateFindHits();
    if (pass.ShownCount() == 0 && startLine > 0)
        Status->SetPanelText(4, "Past the last result: none from start line " +
                                    ui::GroupedNumber(startLine));
}
