#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

// Statements grouped by their normalised text. Memory grows with the groups,
// not with the statements: a group is held in a few hundred bytes, its texts
// in blocks that never move, its users and connections as numbers of texts
// kept once for the whole log.
class StatementSummary {
public:
    StatementSummary();
    ~StatementSummary();
    StatementSummary(const StatementSummary &) = delete;
    StatementSummary &operator=(const StatementSummary &) = delete;

    void Add(const StatementFacts &statement);

    std::int64_t Statements() const { return statements_; }
    std::size_t GroupCount() const { return count_; }
    // Group `index`, numbered in the order the groups were first met.
    SummaryGroup Group(std::size_t index) const;
    // The groups' numbers by count, most first; equal counts by statement
    // text.
    std::vector<std::uint32_t> ByCount() const;
    // The groups in that order.
    std::vector<SummaryGroup> Groups() const;
    // The normalised text a statement is grouped by.
    const std::string &KeyOf(std::string_view text);

private:
    struct Entry;
    class Texts;
    class TextIds;

    Entry &At(std::size_t index) const;
    std::uint32_t FindOrAdd(const StatementFacts &statement);
    void Grow();

    // Entries in chunks that never move, numbered from 0.
    std::vector<std::unique_ptr<Entry[]>> chunks_;
    std::size_t count_ = 0;
    // Open addressing: a group's number + 1, 0 for a free slot.
    std::vector<std::uint32_t> slots_;
    std::unique_ptr<Texts> texts_;
    std::unique_ptr<TextIds> users_;
    std::unique_ptr<TextIds> connections_;
    std::string key_;
    std::int64_t statements_ = 0;
};
