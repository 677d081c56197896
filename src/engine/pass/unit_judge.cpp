/*
 * Keeps the verdict that a text-form comment line leaves for the statement after it:
 * TakeCommentLine sets it, ApplyHeaderRule applies it and then uses it up. Start must come first,
 * as it clears what an earlier pass left.
 */
#include "pass/unit_judge.h"

void UnitJudge::Start(const PassOptions &given, bool buildUsers, LetterCase letters)
{
    options_ = given.Filter;
    include_.Update(options_.IncludeText, options_.RegexChk, letters);
    exclude_.Update(options_.ExcludeText, options_.RegexChk, letters);
    userFilterInForce_ = !buildUsers && given.Selection.has_value();
    selection_ = userFilterInForce_ ? UsersSelection(*given.Selection, letters) : UsersSelection();
    headerPassed_ = true;
    eventHeader_.Reset();
}

bool UnitJudge::ApplyHeaderRule(const LineClass &c, bool selected, bool keepsHeader)
{
    if (c.IsComment || !HeaderFilters()) {
        if (!keepsHeader)
            headerPassed_ = true;
        return selected;
    }
    selected = selected && headerPassed_;
    if (!keepsHeader)
        headerPassed_ = false;
    return selected;
}

bool UnitJudge::TakeCommentLine(const LineClass &c, bool selected, std::string_view text)
{
    if (!c.IsComment || !HeaderFilters())
        return selected;
    // Set even when the comment line itself is not selected, because the statement below it still
    // depends on this verdict.
    headerPassed_ =
        eventHeader_.Take(text, userFilterInForce_ ? &selection_ : nullptr, options_.DateText);
    return selected && headerPassed_;
}
