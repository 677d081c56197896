#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pass/filter_pass.h"
#include "text/byte_text.h"

using Row = std::array<std::string, kGridColumns>;
using Tree = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A text box that takes `Capacity` lines and then refuses every line, and a
// grid that records its rows, full at 500 as the window's: with "Stop on full
// box" (`StopWhenFull`) either ends the pass once it is full.
class FakeOutput : public PassOutput {
public:
    std::int64_t Capacity = std::numeric_limits<std::int64_t>::max();
    bool StopWhenFull = true;
    std::vector<std::string> Text;
    // The log line (0-based) of each line of Text.
    std::vector<std::int64_t> TextLines;
    std::vector<Row> Grid;
    // The lines the pass told as it entered them into FilteredLines.
    std::vector<std::string> Entered;
    // The found counts shown, each with the text lines there were then.
    std::vector<std::pair<std::int64_t, std::size_t>> FoundShown;
    std::function<Pause()> OnPause = [] { return Pause::Continue; };

    Taken AddTextLine(std::int64_t line, std::string_view text) override
    {
        if (static_cast<std::int64_t>(Text.size()) >= Capacity)
            return StopWhenFull ? Taken::Stop : Taken::NotShown;
        Text.emplace_back(text);
        TextLines.push_back(line);
        return Taken::Shown;
    }
    Taken AddGridRow(const TraceRecord &record, const LineView &) override
    {
        Grid.push_back(record.RecordCols);
        return StopWhenFull && Grid.size() + 1 > 500 ? Taken::Stop : Taken::Shown;
    }
    void EnterLine(std::int64_t, std::string_view text) override { Entered.emplace_back(text); }
    void ShowFoundCount(std::int64_t count) override
    {
        FoundShown.emplace_back(count, Text.size());
    }
    Pause OfferPause() override { return OnPause(); }
};

struct PassSetup {
    std::vector<std::string> Lines;
    bool Grid = false;
    bool BuildUsers = false;
    FilterOptions Options;
    std::optional<TreeSelection> Selection; // also tells whether a node is selected
    std::int64_t Capacity = std::numeric_limits<std::int64_t>::max();
    Row Record{}; // the record before the pass
    // The store's reads: small ones cut the log into many blocks.
    std::size_t ReadSize = BlockReader::kReadSize;
    // The record's end, as an import worked it out.
    std::optional<RecordAtEnd> LogEnd;
    // The log's times, when the pass is to read them.
    LogTimes *Times = nullptr;
};

struct PassResult {
    std::vector<std::string> Text;
    std::vector<Row> Grid;
    std::vector<std::string> Filtered;
    std::int64_t Found = 0;
    std::int64_t Shown = 0;
    Tree Users;
    Row Record{};
    std::vector<std::string> Entered;
    // What a save writes after the pass.
    std::vector<std::string> Saved;
    std::vector<std::int64_t> TextLines;
};

inline std::shared_ptr<LogLines> LogOf(const std::vector<std::string> &lines,
                                       std::size_t readSize = BlockReader::kReadSize)
{
    std::string data;
    for (const auto &line : lines)
        data += line + "\r\n";
    return LogLines::FromText(data, readSize);
}

inline Tree NodesOf(const std::vector<UsersTree::User> &users)
{
    Tree out;
    for (const auto &user : users)
        out.emplace_back(user.Text, user.Ids);
    return out;
}

inline Tree NodesOf(const UsersTree &tree)
{
    return NodesOf(tree.Users());
}

inline std::vector<std::string> EntriesOf(const FilteredLines &filtered)
{
    std::vector<std::string> out;
    for (std::int64_t i = 0; i < filtered.Count(); ++i)
        out.emplace_back(filtered[i]);
    return out;
}

inline std::vector<std::string> SavedOf(const FilteredLines &filtered)
{
    std::vector<std::string> out;
    filtered.ForEachText([&](std::string_view text) { out.emplace_back(text); });
    return out;
}

inline TraceRecord RecordOf(const Row &cols)
{
    TraceRecord record;
    record.RecordCols = cols;
    for (int c = 0; c < kGridColumns; ++c)
        record.RecordColsUpper[c] = text::UpperCase(cols[c]);
    return record;
}

inline PassResult RunPass(const PassSetup &setup, FakeOutput &output)
{
    output.Capacity = setup.Capacity;
    output.StopWhenFull = setup.Options.ScreenStopChk;
    TraceRecord record = RecordOf(setup.Record);
    UsersTree users;
    FilteredLines filtered;
    PassContext context{
        LogOf(setup.Lines, setup.ReadSize), setup.Grid, setup.BuildUsers, record, users, filtered};
    if (setup.LogEnd)
        context.LogEnd = &*setup.LogEnd;
    context.Times = setup.Times;
    FilterPass pass(context, PassOptions(setup.Options, setup.Selection), output);
    pass.Run();
    return {output.Text,       output.Grid,     EntriesOf(filtered), pass.FoundCount(),
            pass.ShownCount(), NodesOf(users),  record.RecordCols,   output.Entered,
            SavedOf(filtered), output.TextLines};
}

inline PassResult RunPass(const PassSetup &setup)
{
    FakeOutput output;
    return RunPass(setup, output);
}

// The same, counting the pauses the pass offers into `pauses`.
inline PassResult RunCountingPauses(const PassSetup &setup, int &pauses)
{
    FakeOutput output;
    output.OnPause = [&] {
        ++pauses;
        return PassOutput::Pause::Continue;
    };
    return RunPass(setup, output);
}
