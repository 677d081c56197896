// The filter pass as the window runs it: options read from the controls,
// results written to the text box or the grid, events let run while it works.
#include "main_form.h"

#include <QShortcut>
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
#include "results_output.h"
#include "status_bar.h"
#include "status_panels.h"
#include "store/io_error.h"
#include "string_grid.h"
#include "summary/statement_normaliser.h"
#include "text_box.h"
#include "timeline_view.h"
#include "tree_view.h"

void TMainForm::ShowFoundCount(std::int64_t FoundCount)
{
    Status->SetPanelText(status_panel::kFound, QString::number(FoundCount) + " lines found");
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
    OptionBoxes->ReadInto(o);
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
    return PassOptions(CurrentOptions(), UsersShown->Selection());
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
            LineMatcher(LogCodec().ToBytes(box->text()), true, Session.Lines().Letters());
        } catch (const InvalidExpression &e) {
            box->SetMarked(true);
            Status->SetPanelText(status_panel::kMessage,
                                 QString(caption) + " " + QString::fromUtf8(e.what()));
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
                        Session.Times().Order ? std::optional(Session.Times().Order->Order)
                                              : std::nullopt);
    ui::OperationQueue::Scope scope(Operations);
    // A changed log is refused before anything on screen changes.
    Session.Lines().CheckUnchanged();
    ui::BusyCursor busy;
    ++Passes;
    // The import has mostly read the tree with the log already: the tree of
    // lines, not the one of whole statements.
    bool buildUsers = BuildUsers;
    if (BuildUsers) {
        const bool imported = !WholeChk->isChecked() && Session.TakeImportedUsers();
        UsersShown->StartTree(imported);
        buildUsers = !imported;
    }

    Results->Clear();
    const LineMatcher marks(LogCodec().ToBytes(MatchedText(IncludeText)), RegexChk->isChecked(),
                            Session.Lines().Letters());
    Results->SetHighlight(marks);
    Grid->SetHighlight(marks);
    ui::GridCells &cells = Grid->Cells();
    cells.Clear(Session.Log());
    cells.SetRowCount(2);
    Grid->SetDefaultRowHeight(std::abs(QFontInfo(Grid->font()).pixelSize()) + 6);
    SetGridColWidth(0);
    (Session.GridMode() ? static_cast<QWidget *>(Grid) : Results)->hide();
    if (BuildUsers)
        Users->hide();

    // What the pass reads at its start; the controls may change while it runs.
    const PassOptions options = CurrentPassOptions();
    LastPass.reset();
    LastOutput = std::make_unique<ResultsOutput>(
        *Results, *Grid, options.Filter.ScreenStopChk,
        ResultsOutput::Hooks{[this](std::int64_t row) { SetGridColWidth(row); },
                             [this](std::int64_t found) { ShowFoundCount(found); },
                             [this] { return Operations.KeepGoing(); }});
    Session.Times().CountTimeline = TimelineView->isVisible();
    PassContext context = Session.PassOver(FilteredLines, buildUsers);
    LastPassGroup = GroupFilter ? GroupTest() : nullptr;
    if (LastPassGroup)
        context.StatementFilter = &LastPassGroup;
    if (BuildUsers)
        UsersFromStatements = WholeChk->isChecked();
    // All of them, should a full view stop the pass: from the same record.
    FoundTotalCounter::Job all{Session.Aside(), LastPassGroup, options};
    LastPass = std::make_unique<FilterPass>(std::move(context), options, *LastOutput);
    RunLastPass(BuildUsers, std::move(all), [this] { LastPass->Run(); });
}

void TMainForm::RunLastPass(bool usersBuilt, FoundTotalCounter::Job all,
                            const std::function<void()> &run)
{
    FilterPass &pass = *LastPass;
    const std::int32_t startLine = pass.Options().Filter.StartLine;
    // Shown on every way out, with what was written so far.
    const auto cleanUp = [&] {
        ShowFoundCount(pass.FoundCount());
        if (Session.GridMode()) {
            Grid->show();
            SetGridFont();
        } else {
            Results->show();
        }
        if (usersBuilt) {
            UsersShown->Show(Session.Users());
            Users->show();
        }
        const std::int64_t shown = pass.ShownCount();
        Status->SetPanelText(status_panel::kVisible, QString::number(shown) + " lines visible");
        Status->SetPanelText(status_panel::kRange,
                             shown == 0 ? QString()
                                        : "Range: " + QString::number(startLine) + " to " +
                                              QString::number(startLine + shown - 1));
        VisibleCount = shown;
        ShowTimes();
    };
    try {
        run();
        // Lines read after an edit in place are no longer the log's.
        Session.Lines().CheckUnchanged();
    } catch (const OperationCancelled &) {
        cleanUp();
        SayIfStopped("Stopped after " + ui::GroupedNumber(pass.LinesRead()) + " of " +
                     ui::GroupedNumber(Session.Lines().Count()) + " lines");
        throw;
    } catch (const std::bad_alloc &) {
        cleanUp();
        Status->SetPanelText(status_panel::kMessage, "Stopped: out of memory");
        throw;
    } catch (const IoError &e) {
        cleanUp();
        if (e.what() == std::string_view(kLogFileChanged))
            Status->SetPanelText(status_panel::kFound, kLogChangedWhileRead);
        throw;
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
    UpdateFindHits();
    if (pass.StoppedEarly())
        CountAllFound(pass.ShownCount(), std::move(all));
    if (pass.ShownCount() == 0 && startLine > 0)
        Status->SetPanelText(status_panel::kMessage, "Past the last result: none from start line " +
                                                         ui::GroupedNumber(startLine));
}

// "Stop on full box" cut the results short: all of them are counted on the
// second core, the window free meanwhile.
void TMainForm::CountAllFound(std::int64_t shown, FoundTotalCounter::Job all)
{
    // Beside what the panel says when idle (the encoding, the user chosen).
    const QString idle = IdleText();
    const QString shownText =
        (idle.isEmpty() ? idle : idle + "; ") + ui::GroupedNumber(shown) + " shown";
    Status->SetPanelText(status_panel::kMessage, shownText + "; counting all (Esc stops)");
    TotalCounter.Start(std::move(all), [this, shownText](std::optional<std::int64_t> total) {
        StopKey->setEnabled(Operations.Busy());
        Status->SetPanelText(status_panel::kMessage,
                             total ? shownText + " of " + ui::GroupedNumber(*total)
                                   : shownText + "; the count of all failed");
    });
}
