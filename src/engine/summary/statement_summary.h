#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// What the log tells of one statement, as the summary takes it; the views
// need last only for the call to StatementSummary::Add.
struct StatementFacts {
    // As it stood in the log.
    std::string_view Text;
    // The log's own date text: the summary keeps it as it is.
    std::string_view Date;
    std::string_view User;
    std::string_view Connection;
    // Tab-delimited logs: duration, CPU, reads and writes, where the event
    // has them.
    std::array<std::int64_t, 4> Metrics{};
    unsigned MetricsPresent = 0; // bit m for Metrics[m]
};

enum SummaryMetric : int { kDuration = 0, kCpu = 1, kReads = 2, kWrites = 3 };
constexpr int kSummaryMetrics = 4;

struct MetricFigures {
    std::int64_t Total = 0;
    std::int64_t Max = 0;
    std::int64_t Measured = 0; // the statements that had the figure
};

// The statements whose normalised text is the same.
struct SummaryGroup {
    std::string Statement; // normalised
    std::string Example;   // the first, as it stood in the log
    std::int64_t Count = 0;
    std::string First, Last;
    std::int64_t Users = 0;
    std::int64_t Connections = 0;
    std::string TopUser;
    std::array<MetricFigures, kSummaryMetrics> Metrics;
};

// The first and last of two dates, compared as the log writes them.
bool DateBefore(std::string_view a, std::string_view b);

// Statements grouped by their normalised text. Memory grows with the groups
// and the users and connections of each, not with the statements.
class StatementSummary {
public:
    void Add(const StatementFacts &statement);

    std::int64_t Statements() const { return statements_; }
    std::size_t GroupCount() const { return groups_.size(); }
    // By count, most first; equal counts by statement text.
    std::vector<SummaryGroup> Groups() const;
    // The normalised text a statement is grouped by.
    const std::string &KeyOf(std::string_view text);

private:
    // Texts looked up by view, so that a statement of a known group, user
    // and connection allocates nothing.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const
        {
            return std::hash<std::string_view>()(s);
        }
    };
    template <class T> using TextMap = std::unordered_map<std::string, T, Hash, std::equal_to<>>;

    struct Entry {
        SummaryGroup Group;
        TextMap<std::int64_t> UserCounts;
        std::unordered_set<std::string, Hash, std::equal_to<>> Connections;
    };

    TextMap<Entry> groups_;
    std::string key_;
    std::int64_t statements_ = 0;
};
