#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/filter_options.h"
#include "records/trace_record.h"

// The pass with "Whole statements" ticked, done the plain way: the log is cut
// into statements first, each statement's lines joined and upper-cased, and
// then judged and written. No stop on a full box, no Users tree.
namespace reference {

using Columns = std::array<std::string, kGridColumns>;

struct WholeInput {
    std::vector<std::string> Lines; // as in the log, untrimmed
    bool Grid = false;
    FilterOptions Options;
    // The user filter's node, as the tree holds it; none when absent.
    std::optional<std::string> User;
    std::string Spid;
    Columns Record{}; // the record before the pass
};

struct WholeOutput {
    std::vector<std::string> Text;
    std::vector<Columns> Grid;
    std::vector<std::string> Filtered;
    std::int64_t Found = 0;
    std::int64_t Shown = 0;
    Columns Record{};
};

WholeOutput WholeStatements(const WholeInput &in);

// Tab-delimited form: whether a trimmed line begins an event, and the fields
// of the event that begins at line `first` of the trimmed lines (it runs on
// to the next line that begins one) read as one text.
bool BeginsEvent(const std::string &lineText);
std::vector<std::string> EventFields(const std::vector<std::string> &lines, std::size_t first);

} // namespace reference
