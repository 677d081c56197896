// Find in the results: the find bar under the results, its marks, and the
// steps from place to place through all the results, paging as needed.
#include "main_form.h"

#include <QShortcut>
#include <limits>

#include "check_box.h"
#include "edit_box.h"
#include "find_bar.h"
#include "pass/filter_pass.h"
#include "string_grid.h"
#include "text_box.h"
#include "text_codec.h"

namespace {

// Takes every line and shows none: only the results' line numbers matter.
class UnshownOutput : public PassOutput {
public:
    Taken AddTextLine(std::int64_t, std::string_view) override { return Taken::Shown; }
    Taken AddGridRow(const TraceRecord &, const LineView &) override { return Taken::Shown; }
    void ShowFoundCount(std::int64_t) override {}
    Pause OfferPause() override { return Pause::Continue; }
};

} // namespace

void TMainForm::CreateFindControls()
{
    FindBar = new ui::FindBar(this);
    FindKey = new QShortcut(QKeySequence::Find, this);
    FindNextKey = new QShortcut(QKeySequence(Qt::Key_F3), this);
    FindPrevKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(FindKey, &QShortcut::activated, this, [this] { FindKeyPress(FindKey); });
    connect(FindNextKey, &QShortcut::activated, this, [this] { FindNextClick(FindNextKey); });
    connect(FindPrevKey, &QShortcut::activated, this, [this] { FindPrevClick(FindPrevKey); });
    connect(FindBar, &ui::FindBar::TextChanged, this, [this] { FindTextChange(FindBar); });
    connect(FindBar, &ui::FindBar::Next, this, [this] { FindNextClick(FindBar); });
    connect(FindBar, &ui::FindBar::Previous, this, [this] { FindPrevClick(FindBar); });
    connect(FindBar, &ui::FindBar::Closed, this, [this] { FindBarClose(FindBar); });
}

void TMainForm::FindKeyPress(QObject *)
{
    const bool wasOpen = FindBar->isVisible();
    FindBar->SetRegex(RegexChk->isChecked());
    FindBar->Open();
    PlaceAnchored();
    if (!wasOpen)
        FindTextChange(FindBar);
}

void TMainForm::FindBarClose(QObject *)
{
    // The results searched share the log's store: not kept past the bar.
    AllResults.reset();
    Hits = {};
    CurrentHit = -1;
    Results->SetFindMarks({});
    Grid->SetFindMarks({});
    PlaceAnchored();
    (Session.GridMode() ? static_cast<QWidget *>(Grid) : Results)->setFocus();
}

void TMainForm::FindTextChange(QObject *)
{
    CurrentHit = -1;
    FindHitsText.clear();
    UpdateFindHits();
    if (Hits.Count() > 0)
        ShowFindHit(Hits.FirstFrom(StartLine), true);
}

void TMainForm::FindNextClick(QObject *)
{
    FindStep(true);
}

void TMainForm::FindPrevClick(QObject *)
{
    FindStep(false);
}

// With the bar closed, a step opens it on the first place.
void TMainForm::FindStep(bool forward)
{
    if (!FindBar->isVisible()) {
        FindKeyPress(nullptr);
        return;
    }
    UpdateFindHits();
    ShowFindHit(forward ? Hits.Next(CurrentHit) : Hits.Previous(CurrentHit), forward);
}

// Searches all the results again when the text, its rules or the results
// changed since the last search; otherwise keeps the places and the step.
void TMainForm::UpdateFindHits()
{
    if (!FindBar->isVisible())
        return;
    PassOptions options = CurrentPassOptions();
    options.Filter.StartLine = 0;
    options.Filter.ScreenStopChk = false;
    const std::optional<TreeSelection> &selection = options.Selection;
    // The summary's group, if any, filters the results too.
    const std::string selected =
        (selection ? selection->ParentText + '\t' + selection->Text : std::string()) + '\n' +
        GroupFilter.value_or("");
    const bool resultsChanged = !AllResults || AllResultsFilter != options.Filter ||
                                AllResults->Log() != &Session.Lines() ||
                                AllResultsLogLines != Session.Lines().Count() ||
                                AllResultsSelection != selected;
    if (resultsChanged) {
        AllResults.emplace();
        SidePass aside = Session.Aside();
        UnshownOutput output;
        PassContext context = aside.Context(*AllResults);
        const std::function<bool(std::string_view)> inGroup = GroupTest();
        if (GroupFilter)
            context.StatementFilter = &inGroup;
        FilterPass(std::move(context), options, output).Run();
        AllResultsFilter = options.Filter;
        AllResultsSelection = selected;
        AllResultsLogLines = Session.Lines().Count();
    }
    const QString text = FindBar->Text();
    const QString rules = text + (RegexChk->isChecked() ? "\x01r" : "\x01l");
    if (!resultsChanged && rules == FindHitsText)
        return;
    FindHitsText = rules;
    LineMatcher matcher;
    try {
        matcher =
            LineMatcher(LogCodec().ToBytes(text), RegexChk->isChecked(), Session.Lines().Letters());
    } catch (const InvalidExpression &e) {
        FindBar->SetCount(QString::fromUtf8(e.what()));
        Hits = {};
        Results->SetFindMarks({});
        Grid->SetFindMarks({});
        return;
    }
    Hits = ResultHits(*AllResults, matcher);
    Results->SetFindMarks(matcher);
    Grid->SetFindMarks(matcher);
    if (CurrentHit >= Hits.Count())
        CurrentHit = -1;
    ShowFindCount();
}

void TMainForm::ShowFindCount()
{
    if (FindBar->Text().isEmpty())
        FindBar->SetCount({});
    else if (Hits.Count() == 0)
        FindBar->SetCount("not found");
    else if (CurrentHit < 0)
        FindBar->SetCount(QString::number(Hits.Count()) + " found");
    else
        FindBar->SetCount(QString::number(CurrentHit + 1) + " of " + QString::number(Hits.Count()));
}

// Pages so that the hit's result is shown (at the top going forward, at the
// bottom going back), then selects the hit.
void TMainForm::ShowFindHit(std::int64_t index, bool forward)
{
    if (index < 0)
        return;
    CurrentHit = index;
    const ResultHits::Hit hit = Hits.At(index);
    if (hit.Entry < StartLine || hit.Entry >= StartLine + VisibleCount) {
        const std::int64_t page = std::max<std::int64_t>(VisibleCount, 1);
        const std::int64_t start =
            forward ? hit.Entry : std::max<std::int64_t>(hit.Entry - page + 1, 0);
        PageStart = LastStartLine = StartLine = static_cast<std::int32_t>(
            std::min<std::int64_t>(start, std::numeric_limits<std::int32_t>::max()));
        StartLineText->setText(QString::number(StartLine));
        ApplyFilter(false);
    }
    if (Session.GridMode())
        Grid->SelectFindHit(hit.Entry - StartLine + 1, hit.Ordinal);
    else
        Results->SelectFindHit(AllResults->LineOf(hit.Entry) + 1, hit.Ordinal);
    ShowFindCount();
}
