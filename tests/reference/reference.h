#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/filter_options.h"
#include "records/line_classifier.h"
#include "records/trace_record.h"
#include "store/log_lines.h"
#include "users/users_tree.h"

// The engine's tests as they read when every line is copied, upper-cased and
// split into a whole record first. The pass never makes those copies; these
// are what its raw-text paths must agree with.
namespace reference {

// 1-based position of the first occurrence of `needle` in `haystack`; 0 when
// it does not occur or when `needle` is empty.
std::int64_t Find(std::string_view needle, std::string_view haystack);

// The grid column of each field of a tab-delimited line, -1 for those not
// shown, written out rather than derived from the engine's tables.
inline constexpr int kColumnOfField[] = {0, 1, -1, 2, 3, 9, 5, 4, 10, 11, 12, 13, 8, 6, 7};

// Splits one trimmed tab-delimited line into the record: the columns the line
// has are written, the others keep their values.
void SplitRecord(std::string_view LineText, TraceRecord &record);

// The Users tree's key of a record, from its upper-case columns.
std::string RecordUserKey(const TraceRecord &record);

// The user filter on a record's upper-case columns.
bool MatchesRecord(const UsersSelection &selection, const TraceRecord &record);

// The user filter on an upper-case text-form comment line.
bool MatchesComment(const UsersSelection &selection, std::string_view UpperText);

// Classifies the line with the statement subject taken from a copy of the
// line upper-cased (text form) or the record's "Command" column (tab-delimited form).
LineClass ClassifyLine(const FilterOptions &options, bool GridMode, const LineView &line,
                       const TraceRecord &record, ClassifyState &state);

// UTF-16 bytes as UTF-8, unit by unit: a pair of surrogates is one
// character, a lone surrogate and an odd byte at the end are U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// Every line of the store, read block by block as a pass reads them.
std::vector<std::string> AllLines(const LogLines &log);

// The lines of a log's text by the line rules, byte by byte: the text ends at
// its first Ctrl+Z; when its first 64 KiB hold an LF and no CR, a line ends
// at each LF, else at each CR, an LF right after it belonging to that line
// end.
std::vector<std::string> LinesOf(std::string_view text);

} // namespace reference
