#pragma once

#include <cstdint>
#include <string_view>

#include "records/filter_options.h"

// A comment line of the log remembered by a pass: its trimmed text and its
// line number, so that it can be written later as a header.
struct CommentRef {
    std::string_view Text;
    std::int64_t Line = -1;
    bool Empty() const { return Line < 0; }
};

// What one pass carries from line to line for the headers.
struct ClassifyState {
    // The latest comment line not yet shown.
    CommentRef PendingComment;
    // What was pending when the current line came up: its possible header.
    CommentRef PreviousComment;
};

struct LineClass {
    bool KindMatched = false; // statement kind or event type whose box is checked
    bool Selected = false;    // the verdict before the text, date and user filters
    bool IsComment = false;   // the trimmed line begins with "-- "
    bool FeedsUsers = false;  // a text-form comment line that names a connection
};

// The line under examination: trimmed, and its upper-case copy where one was
// made.
struct LineView {
    std::string_view LineText;
    std::int64_t Line = 0;
};

bool IsCommentLine(std::string_view LineText);

// Text form: a comment line that names a connection ("ID=" or "USER=", the
// markers the Users tree reads) heads the statements after it with its user
// and date. Other comment lines are notes: they leave those to the header
// before them.
bool IsEventHeader(std::string_view LineText);

// Classifies one line against the kind boxes: statement prefixes (from the
// text, or the "Command" column in the tab-delimited form), event types (the
// "Type" column) or event phrases (text-form comment lines), "Comments",
// "All" and finally "Reverse logic?". Updates the pending comment. The texts
// of the kind tests are given as they stand, each compared as its upper-case
// copy would be: the statement subject (the line, or its "Command" column)
// and the "Type" column (event phrases are searched in LineText the same
// way), so a pass need not upper-case a line to classify it.
LineClass ClassifyLine(const FilterOptions &options, bool GridMode, const LineView &line,
                       std::string_view subject, std::string_view type, ClassifyState &state);
