#pragma once

#include <array>
#include <string>
#include <string_view>

#include "pass/header_verdict.h"
#include "pass/line_matcher.h"
#include "pass/pass_options.h"
#include "records/line_classifier.h"
#include "records/trace_record.h"
#include "text/byte_text.h"
#include "users/users_tree.h"

// The filters a unit meets after its kind, one set for a line and for a
// statement: the include and exclude texts, the text form's rule that a
// statement takes the verdict of the comment line that heads it, and the
// user and date filters.
class UnitJudge {
public:
    using Columns = std::array<std::string_view, kGridColumns>;

    // Takes the options of a pass; throws InvalidExpression for a text that
    // is no valid regular expression. A pass that builds the Users tree
    // filters by no user.
    void Start(const PassOptions &given, bool buildUsers, LetterCase letters);

    const FilterOptions &Options() const { return options_; }
    const LineMatcher &Include() const { return include_; }
    const LineMatcher &Exclude() const { return exclude_; }
    bool UserFilterInForce() const { return userFilterInForce_; }
    bool MatchesTexts() const { return !include_.Empty() || !exclude_.Empty(); }

    // Include and exclude texts; `found(matcher)` tells whether the unit
    // holds the matcher's text, asked only while the unit may pass. A
    // tab-delimited comment line that has a kind is kept away by either.
    template <typename Found> bool PassTexts(const LineClass &c, bool selected, Found found) const;
    // Text form: while the user or date filter is on, a statement takes the
    // verdict of the comment line before it, and only the first statement
    // after that comment line can pass. A blank line outside a statement
    // (`keepsHeader`) leaves the verdict to the statement after it.
    bool ApplyHeaderRule(const LineClass &c, bool selected, bool keepsHeader);
    // Tab form: `columns()` gives the unit's record, read only while the
    // unit may pass.
    template <typename ReadColumns> bool PassRecordFilters(bool selected, ReadColumns columns);
    // Text form: a comment line gives the verdict of the user and date
    // filters that the statements after it take.
    bool TakeCommentLine(const LineClass &c, bool selected, std::string_view text);

private:
    bool HeaderFilters() const { return userFilterInForce_ || !options_.DateText.empty(); }

    FilterOptions options_;
    LineMatcher include_;
    LineMatcher exclude_;
    bool userFilterInForce_ = false;
    UsersSelection selection_;
    bool headerPassed_ = true;
    HeaderVerdict eventHeader_;
    std::string scratch_;
};

template <typename Found>
bool UnitJudge::PassTexts(const LineClass &c, bool selected, Found found) const
{
    const bool commentWithKind = c.IsComment && c.KindMatched;
    if (!include_.Empty())
        selected = selected && !commentWithKind && found(include_);
    if (!exclude_.Empty())
        selected = selected && !commentWithKind && !found(exclude_);
    return selected;
}

template <typename ReadColumns>
bool UnitJudge::PassRecordFilters(bool selected, ReadColumns columns)
{
    const bool byUser = userFilterInForce_ && !selection_.SelectedUser().empty();
    if (!selected || (!byUser && options_.DateText.empty()))
        return selected;
    // Read once, for both filters.
    const Columns &record = columns();
    if (byUser)
        selected = selection_.MatchesFields(record, scratch_);
    if (!options_.DateText.empty())
        selected = selected && text::ContainsInUpper(record[kDateTimeCol], options_.DateText);
    return selected;
}
