#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "summary/statement_summary.h"

// The columns of a summary, in the order the command line and the window
// show them. Each of the four figures comes as its total, its mean and its
// maximum, in that order.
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
    CpuMean,
    CpuMax,
    Reads,
    ReadsMean,
    ReadsMax,
    Writes,
    WritesMean,
    WritesMax,
    Statement,
    Example,
};
constexpr int kSummaryColumns = 21;

// The columns shown for a log of one form: a tab-delimited log's events have
// the figures, so each comes with its mean and maximum; a text log keeps the
// columns its summary has always had.
std::vector<SummaryColumn> SummaryColumnsOf(bool tabForm);

// Their names: the command line's header and --sort, and the JSON keys.
extern const std::array<std::string_view, kSummaryColumns> kSummaryColumnNames;

std::optional<SummaryColumn> SummaryColumnNamed(std::string_view name);

// Whether the column holds a number (written bare in JSON, sorted most first).
bool IsNumericSummaryColumn(SummaryColumn column);

// A group's cell as text. Share is a percentage of `statements`, means have
// two decimals; a figure's columns are empty where no statement of the group
// had it.
std::string SummaryCell(const SummaryGroup &group, SummaryColumn column, std::int64_t statements);

// Sorts `order`, numbers of the summary's groups, by the column: numbers most
// first, texts in byte order; equal cells keep their order. Each group's cell
// is worked out once.
void SortSummary(const StatementSummary &summary, std::vector<std::uint32_t> &order,
                 SummaryColumn column);
