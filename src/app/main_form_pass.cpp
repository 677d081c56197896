// The filter pass as the window runs it: options read from the controls,
// results written to the text box or the grid, events let run while it works.
#include "main_form.h"

#include <cstdlib>
#include <string>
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
#include "text_box.h"
#include "text_codec.h"
#include "tree_view.h"

// The window as the pass's output.
class TMainForm::PassWindow : public PassOutput {
public:
    explicit PassWindow(TMainForm &form) : form_(form) {}

    std::int64_t AddTextLine(std::string_view line) override
    {
        return form_.Results->AddLine(line, LogLineOfWritten() + 1);
    }

    void SetGridRow(std::int64_t row, const TraceRecord &record, const LineView &line) override
    {
        ui::GridCells &cells = form_.Grid->Cells();
        cells.SetRowCount(row + 1);
        cells.SetLogRow(row, line.Line, line.LineText, record.RecordCols);
        entries_ = form_.FilteredLines.Count(); // the row's line is one of them
        form_.SetGridColWidth(row);
    }

    void ShowFoundCount(std::int64_t FoundCount) override { form_.ShowFoundCount(FoundCount); }

    Pause OfferPause() override
    {
        return form_.Operations.KeepGoing() ? Pause::Continue : Pause::Cancel;
    }

private:
    // The pass enters each line it writes into FilteredLines just before (a
    // grid row of a whole statement: all its lines, the first naming it);
    // only the comment line it may show after all the others stays out, and
    // that is the log's last line.
    std::int64_t LogLineOfWritten()
    {
        const ::FilteredLines &filtered = form_.FilteredLines;
        const std::int64_t first = entries_;
        entries_ = filtered.Count();
        return entries_ > first ? filtered.LineOf(first) : form_.LogLines->Count() - 1;
    }

    TMainForm &form_;
    std::int64_t entries_ = 0;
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

FilterOptions TMainForm::CurrentOptions()
{
    FilterOptions o;
    for (std::size_t i = 0; i < kOptionBoxCount; ++i)
        o.*kOptionBoxes[i].Field = OptionChecks[i]->isChecked();
    o.IncludeText = ui::ToBytes(MatchedText(IncludeText));
    o.ExcludeText = ui::ToBytes(MatchedText(ExcludeText));
    o.DateText = ui::ToBytes(DateText->text());
    o.StartLine = StartLine;
    return o;
}

bool TMainForm::UsersNodeSelected()
{
    return Users->SelectedItem() != nullptr;
}

// The selected node by the texts the tree holds for it, byte for byte.
std::unique_ptr<TreeSelection> TMainForm::CurrentTreeSelection() const
{
    const QTreeWidgetItem *item = Users->SelectedItem();
    if (!item)
        return nullptr;
    auto node = std::make_unique<TreeSelection>();
    node->Text = ui::ToBytes(item->text(0));
    if (const QTreeWidgetItem *parent = item->parent()) {
        node->HasParent = true;
        node->ParentText = ui::ToBytes(parent->text(0));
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
            LineMatcher(ui::ToBytes(box->text()), true, LogLines->Letters());
        } catch (const InvalidExpression &e) {
            box->SetMarked(true);
            Status->SetPanelText(4, QString(caption) + " " + QString::fromUtf8(e.what()));
            throw OperationCancelled();
        }
    }
}

void TMainForm::ApplyFilter(bool BuildUsers)
{
    if (Operations.MustDefer(Request::Pass))
        return;
    CheckExpressions();
    ui::OperationQueue::Scope scope(Operations);
    // A changed log is refused before anything on screen changes.
    LogLines->CheckUnchanged();
    ui::BusyCursor busy;
    ++Passes;
    // The import has mostly read the tree with the log already: the tree of
    // lines, not the one of whole statements.
    bool buildUsers = BuildUsers;
    if (BuildUsers)
        UserItems.Clear();
    if (BuildUsers && ImportedUsers && !WholeChk->isChecked()) {
        UsersNodes = std::move(*ImportedUsers);
        UserItems = std::move(ImportedUserItems);
        ImportedUsers.reset();
        buildUsers = false;
    }

    Results->Clear();
    const LineMatcher marks(ui::ToBytes(MatchedText(IncludeText)), RegexChk->isChecked(),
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
    const std::unique_ptr<TreeSelection> selection = CurrentTreeSelection();
    const std::int32_t startLine = StartLine;
    PassWindow window(*this);
    PassContext context{LogLines,   GridMode,        buildUsers,   Record,
                        UsersNodes, selection.get(), FilteredLines};
    if (ImportedRecordEnd)
        context.LogEnd = &*ImportedRecordEnd;
    FilterPass pass(std::move(context), *this, window);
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
    };
    try {
        pass.Run();
    } catch (const OperationCancelled &) {
        cleanUp();
        SayIfStopped("Stopped after " + ui::GroupedNumber(pass.LinesRead()) + " of " +
                     ui::GroupedNumber(LogLines->Count()) + " lines");
        throw;
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    if (pass.ShownCount() == 0 && startLine > 0)
        Status->SetPanelText(4, "Past the last result: none from start line " +
                                    ui::GroupedNumber(startLine));
}
