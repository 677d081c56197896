#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/filter_options.h"
#include "summary/summary_columns.h"
#include "text/text_encoding.h"
#include "users/users_tree.h"

// What the command writes on standard output.
enum class OutputFormat {
    Lines,    // the lines that pass, as the window saves them
    Grid,     // the grid's columns as tab-separated values, with a header line
    Json,     // one JSON object per line or row
    Count,    // the number of lines that pass
    Users,    // the Users tree, one connection per line
    Timeline, // events and those selected per span of time, as TSV
};

// The arguments of sifterra-filter, taken apart.
struct FilterArguments {
    FilterOptions Options;
    // The node of the Users tree that --user and --spid name, if any.
    std::optional<TreeSelection> Selection;
    OutputFormat Format = OutputFormat::Lines;
    // The statement summary instead of the lines: TSV, or JSON with --json,
    // sorted by count or by SortBy.
    bool Summary = false;
    std::optional<SummaryColumn> SortBy;
    bool BareLineFeeds = false;
    // Lines after which the pass stops, as "Stop on full box" stops it.
    std::optional<std::int64_t> Limit;
    // The timeline's bucket in milliseconds; chosen from the log's span when none.
    std::optional<std::int64_t> BucketMs;
    // The log's encoding as --encoding gives it; detected when none.
    EncodingChoice Encoding;
    // Read on as the log file grows, until Ctrl+C, as `tail -f` reads.
    bool Follow = false;
    // A file name, or "-" for standard input.
    std::string LogName;
    bool Help = false;
    bool Version = false;
};

// A command line that cannot be run; the message says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program's name. Options are taken in order,
// as clicks on the window's boxes would be: a box option clears --all, and
// --all clears the kind boxes before it. Texts are upper-cased as the
// window's boxes do as the user types, and turned into the text of a log in
// the encoding `log` (see LogBytes). Throws UsageError.
FilterArguments ParseFilterArguments(std::span<const std::string> args,
                                     TextEncoding log = TextEncoding::Windows1252);

// `args` turned from the character set `codeset` (the locale's, as
// nl_langinfo(CODESET) names it) into UTF-8, which the parsing expects. An
// argument that does not convert is kept byte for byte.
std::vector<std::string> ArgumentsInUtf8(std::vector<std::string> args, const char *codeset);
