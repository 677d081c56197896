#include "summary/summary_columns.h"

#include <algorithm>
#include <cstdio>

const std::array<std::string_view, kSummaryColumns> kSummaryColumnNames = {
    "count",       "share",    "first",    "last",          "users",
    "connections", "top_user", "duration", "duration_mean", "duration_max",
    "cpu",         "reads",    "writes",   "statement",     "example"};

namespace {

const MetricFigures *MetricOf(const SummaryGroup &group, SummaryColumn column)
{
    switch (column) {
    case SummaryColumn::Duration:
    case SummaryColumn::DurationMean:
    case SummaryColumn::DurationMax:
        return &group.Metrics[kDuration];
    case SummaryColumn::Cpu:
        return &group.Metrics[kCpu];
    case SummaryColumn::Reads:
        return &group.Metrics[kReads];
    case SummaryColumn::Writes:
        return &group.Metrics[kWrites];
    default:
        return nullptr;
    }
}

std::string Decimal(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The value a numeric column sorts by; a group without the figure sorts last.
double SortValue(const SummaryGroup &group, SummaryColumn column)
{
    switch (column) {
    case SummaryColumn::Count:
    case SummaryColumn::Share:
        return static_cast<double>(group.Count);
    case SummaryColumn::Users:
        return static_cast<double>(group.Users);
    case SummaryColumn::Connections:
        return static_cast<double>(group.Connections);
    default:
        break;
    }
    const MetricFigures *figures = MetricOf(group, column);
    if (!figures || figures->Measured == 0)
        return -1;
    if (column == SummaryColumn::DurationMean)
        return static_cast<double>(figures->Total) / static_cast<double>(figures->Measured);
    if (column == SummaryColumn::DurationMax)
        return static_cast<double>(figures->Max);
    return static_cast<double>(figures->Total);
}

} // namespace

std::optional<SummaryColumn> SummaryColumnNamed(std::string_view name)
{
    const auto found = std::find(kSummaryColumnNames.begin(), kSummaryColumnNames.end(), name);
    if (found == kSummaryColumnNames.end())
        return std::nullopt;
    return static_cast<SummaryColumn>(found - kSummaryColumnNames.begin());
}

bool IsNumericSummaryColumn(SummaryColumn column)
{
    return column != SummaryColumn::First && column != SummaryColumn::Last &&
           column != SummaryColumn::TopUser && column != SummaryColumn::Statement &&
           column != SummaryColumn::Example;
}

std::string SummaryCell(const SummaryGroup &group, SummaryColumn column, std::int64_t statements)
{
    switch (column) {
    case SummaryColumn::Count:
        return std::to_string(group.Count);
    case SummaryColumn::Share:
        return Decimal(statements > 0 ? 100.0 * static_cast<double>(group.Count) /
                                            static_cast<double>(statements)
                                      : 0.0);
    case SummaryColumn::First:
        return group.First;
    case SummaryColumn::Last:
        return group.Last;
    case SummaryColumn::Users:
        return std::to_string(group.Users);
    case SummaryColumn::Connections:
        return std::to_string(group.Connections);
    case SummaryColumn::TopUser:
        return group.TopUser;
    case SummaryColumn::Statement:
        return group.Statement;
    case SummaryColumn::Example:
        return group.Example;
    default:
        break;
    }
    const MetricFigures &figures = *MetricOf(group, column);
    if (figures.Measured == 0)
        return {};
    if (column == SummaryColumn::DurationMean)
        return Decimal(static_cast<double>(figures.Total) / static_cast<double>(figures.Measured));
    if (column == SummaryColumn::DurationMax)
        return std::to_string(figures.Max);
    return std::to_string(figures.Total);
}

void SortSummary(std::vector<SummaryGroup> &groups, SummaryColumn column)
{
    if (IsNumericSummaryColumn(column)) {
        std::stable_sort(groups.begin(), groups.end(),
                         [column](const SummaryGroup &a, const SummaryGroup &b) {
                             return SortValue(a, column) > SortValue(b, column);
                         });
        return;
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [column](const SummaryGroup &a, const SummaryGroup &b) {
                         return SummaryCell(a, column, 0) < SummaryCell(b, column, 0);
                     });
}
