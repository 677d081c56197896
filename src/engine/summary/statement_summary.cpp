#include "summary/statement_summary.h"

#include <algorithm>

#include "summary/statement_normaliser.h"

bool DateBefore(std::string_view a, std::string_view b)
{
    return a < b;
}

const std::string &StatementSummary::KeyOf(std::string_view text)
{
    NormaliseStatement(text, key_);
    return key_;
}

void StatementSummary::Add(const StatementFacts &statement)
{
    ++statements_;
    KeyOf(statement.Text);
    auto found = groups_.find(key_);
    if (found == groups_.end()) {
        found = groups_.emplace(key_, Entry{}).first;
        Entry &entry = found->second;
        entry.Group.Statement = key_;
        entry.Group.Example.assign(statement.Text);
        entry.Group.First.assign(statement.Date);
        entry.Group.Last.assign(statement.Date);
    }
    Entry &entry = found->second;
    SummaryGroup &group = entry.Group;
    ++group.Count;
    if (DateBefore(statement.Date, group.First))
        group.First.assign(statement.Date);
    if (DateBefore(group.Last, statement.Date))
        group.Last.assign(statement.Date);
    if (!statement.User.empty()) {
        auto user = entry.UserCounts.find(statement.User);
        if (user == entry.UserCounts.end())
            user = entry.UserCounts.emplace(statement.User, 0).first;
        ++user->second;
    }
    if (!statement.Connection.empty() && !entry.Connections.contains(statement.Connection))
        entry.Connections.emplace(statement.Connection);
    for (int m = 0; m < kSummaryMetrics; ++m) {
        if (!(statement.MetricsPresent & (1u << m)))
            continue;
        MetricFigures &figures = group.Metrics[m];
        const std::int64_t value = statement.Metrics[m];
        figures.Max = figures.Measured == 0 ? value : std::max(figures.Max, value);
        figures.Total += value;
        ++figures.Measured;
    }
}

std::vector<SummaryGroup> StatementSummary::Groups() const
{
    std::vector<const Entry *> entries;
    entries.reserve(groups_.size());
    for (const auto &[key, entry] : groups_)
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](const Entry *a, const Entry *b) {
        if (a->Group.Count != b->Group.Count)
            return a->Group.Count > b->Group.Count;
        return a->Group.Statement < b->Group.Statement;
    });
    std::vector<SummaryGroup> groups;
    groups.reserve(entries.size());
    for (const Entry *entry : entries) {
        SummaryGroup group = entry->Group;
        group.Users = static_cast<std::int64_t>(entry->UserCounts.size());
        group.Connections = static_cast<std::int64_t>(entry->Connections.size());
        // The busiest user; of equals, the first by text.
        std::int64_t most = 0;
        for (const auto &[user, count] : entry->UserCounts)
            if (count > most || (count == most && user < group.TopUser)) {
                most = count;
                group.TopUser = user;
            }
        groups.push_back(std::move(group));
    }
    return groups;
}
