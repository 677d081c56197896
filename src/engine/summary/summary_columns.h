#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "summary/statement_summary.h"

// The columns of a summary, in the order the command line and the window
// show them.
enum class SummaryColumn : int {
    Count,
    Share,
    First,
    Last,
    Users,
    Connections,
    TopUser,
    Duration,
    DurationMean,
    DurationMax,
    Cpu,
    Reads,
    Writes,
    Statement,
    Example,
};
constexpr int kSummaryColumns = 15;

// Their names: the command line's header and --sort, and the JSON keys.
extern const std::array<std::string_view, kSummaryColumns> kSummaryColumnNames;

std::optional<SummaryColumn> SummaryColumnNamed(std::string_view name);

// Whether the column holds a number (written bare in JSON, sorted most first).
bool IsNumericSummaryColumn(SummaryColumn column);

// A group's cell as text. Share is a percentage of `statements`, means have
// two decimals; the metric columns are empty where no statement of the group
// had the figure.
std::string SummaryCell(const SummaryGroup &group, SummaryColumn column, std::int64_t statements);

// Sorts by the column: numbers most first, texts in byte order; equal cells
// keep the order by count.
void SortSummary(std::vector<SummaryGroup> &groups, SummaryColumn column);
