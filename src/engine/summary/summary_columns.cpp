/*
 * Turns a summary's groups into table cells and orders the groups by a chosen column. Columns are
 * handled as their enum values: those from Duration on are split by arithmetic into a metric and
 * one of its figures, the rest are named case by case. SummaryCell and SortValue both rest on that
 * split, one giving text, the other a double to compare. SortSummary picks between them by
 * IsNumericSummaryColumn, so numbers are not sorted as text.
 */
#include "summary/summary_columns.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

// Indexed by the enum's value, so the order here must be that of SummaryColumn: "duration_mean"
// stands at 8, as DurationMean does.
const std::array<std::string_view, kSummaryColumns> kSummaryColumnNames = {
    "count",      "share",     "first",         "last",         "users",  "connections",
    "top_user",   "duration",  "duration_mean", "duration_max", "cpu",    "cpu_mean",
    "cpu_max",    "reads",     "reads_mean",    "reads_max",    "writes", "writes_mean",
    "writes_max", "statement", "example"};

namespace {

// The order is that of each metric's three columns, since the remainder of a division by 3 is cast
// to this type.
enum class Figure { Total, Mean, Max };

// A column of one of the four figures: which, and how it is summed up.
struct MetricColumn {
    SummaryMetric Metric;
    Figure Of;
};

// Empty for a column outside the metric block. ReadsMean is 14 and Duration 7, so the offset is 7:
// 7 / 3 gives metric 2, and 7 % 3 gives 1, Mean.
std::optional<MetricColumn> MetricColumnOf(SummaryColumn column)
{
    constexpr int kFigures = 3;
    const int offset = static_cast<int>(column) - static_cast<int>(SummaryColumn::Duration);
    if (offset < 0 || offset >= kSummaryMetrics * kFigures)
        return std::nullopt;
    return MetricColumn{static_cast<SummaryMetric>(offset / kFigures),
                        static_cast<Figure>(offset % kFigures)};
}

std::string Decimal(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The figure a metric column shows, of a group that has it.
double FigureOf(const MetricFigures &figures, Figure of)
{
    switch (of) {
    case Figure::Mean:
        // The mean is over the statements that had the figure, not the whole group; callers rule
        // out a Measured of 0 first.
        return static_cast<double>(figures.Total) / static_cast<double>(figures.Measured);
    case Figure::Max:
        return static_cast<double>(figures.Max);
    case Figure::Total:
        break;
    }
    return static_cast<double>(figures.Total);
}

// The value a numeric column sorts by; a group without the figure sorts last.
double SortValue(const SummaryGroup &group, SummaryColumn column)
{
    switch (column) {
    case SummaryColumn::Count:
    case SummaryColumn::Share:
        // Share is the count over a total common to all groups, so the count gives the same order
        // without needing that total.
        return static_cast<double>(group.Count);
    case SummaryColumn::Users:
        return static_cast<double>(group.Users);
    case SummaryColumn::Connections:
        return static_cast<double>(group.Connections);
    default:
        break;
    }
    const std::optional<MetricColumn> metric = MetricColumnOf(column);
    // Tested before FigureOf, which would divide by zero for a mean.
    if (!metric || group.Metrics[metric->Metric].Measured == 0)
        return -1;
    return FigureOf(group.Metrics[metric->Metric], metric->Of);
}

} // namespace

// In enum order. The text form drops the mean and maximum of three metrics, leaving 15 of the 21
// columns.
std::vector<SummaryColumn> SummaryColumnsOf(bool tabForm)
{
    std::vector<SummaryColumn> columns;
    for (int c = 0; c < kSummaryColumns; ++c) {
        const auto column = static_cast<SummaryColumn>(c);
        const std::optional<MetricColumn> metric = MetricColumnOf(column);
        // Text logs: duration's mean and maximum, and the totals of the rest.
        if (tabForm || !metric || metric->Of == Figure::Total || metric->Metric == kDuration)
            columns.push_back(column);
    }
    return columns;
}

// The match is exact, case included; an unknown name gives an empty result.
std::optional<SummaryColumn> SummaryColumnNamed(std::string_view name)
{
    const auto found = std::find(kSummaryColumnNames.begin(), kSummaryColumnNames.end(), name);
    if (found == kSummaryColumnNames.end())
        return std::nullopt;
    return static_cast<SummaryColumn>(found - kSummaryColumnNames.begin());
}

// The text columns are the ones listed, so a column added to the enum counts as numeric until it
// is named here.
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
        // 1 of 3 statements gives "33.33"; a total of 0 gives "0.00" instead of a division by
        // zero.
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
    // The cases above have taken the columns outside the metric block, so the optional holds a
    // value here. A new column of that kind needs its own case.
    const MetricColumn metric = *MetricColumnOf(column);
    const MetricFigures &figures = group.Metrics[metric.Metric];
    if (figures.Measured == 0)
        return {};
    if (metric.Of == Figure::Mean)
        return Decimal(FigureOf(figures, metric.Of));
    // Printed from the stored integers, not through FigureOf, whose double could lose the last
    // digits of a large total.
    return std::to_string(metric.Of == Figure::Max ? figures.Max : figures.Total);
}

void SortSummary(const StatementSummary &summary, std::vector<std::uint32_t> &order,
                 SummaryColumn column)
{
    // Positions in `order`, sorted by the cell of the group at each.
    std::vector<std::uint32_t> at(order.size());
    std::iota(at.begin(), at.end(), 0u);
    if (IsNumericSummaryColumn(column)) {
        std::vector<double> keys(order.size());
        // Keys go by position in `order`, not by group number, so the comparisons below can index
        // them with the entries of `at`.
        for (std::size_t i = 0; i < order.size(); ++i)
            keys[i] = SortValue(summary.Group(order[i]), column);
        std::stable_sort(at.begin(), at.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return keys[a] > keys[b]; });
    } else {
        std::vector<std::string> keys(order.size());
        // The 0 for `statements` has no effect: only Share reads it, and Share is numeric.
        for (std::size_t i = 0; i < order.size(); ++i)
            keys[i] = SummaryCell(summary.Group(order[i]), column, 0);
        std::stable_sort(at.begin(), at.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    }
    // Built apart, as writing into `order` directly would overwrite numbers still to be read. With
    // `order` 5, 2, 9 and counts 10, 30, 10, `at` becomes 1, 0, 2 and the result is 2, 5, 9.
    std::vector<std::uint32_t> sorted(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = order[at[i]];
    order = std::move(sorted);
}
