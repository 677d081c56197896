/*
 * Keeps one verdict from event header to event header; a comment that is no header returns it
 * unchanged.
 */
#include "pass/header_verdict.h"

#include "records/line_classifier.h"
#include "text/byte_text.h"

bool HeaderVerdict::Take(std::string_view commentText, const UsersSelection *selection,
                         std::string_view date)
{
    if (!IsEventHeader(commentText))
        return passed_;
    // A null selection passes, as an empty date does below.
    passed_ = !selection || selection->MatchesCommentText(commentText);
    // The date stands in the 22 characters after "-- ".
    passed_ =
        passed_ && (date.empty() || text::ContainsInUpper(text::Copy(commentText, 4, 22), date));
    return passed_;
}
