#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/trace_record.h"
#include "results/filtered_lines.h"
#include "store/log_lines.h"

// The data rows of the results grid as lines of the log. A row keeps only what
// its line cannot give back: the line's number and the cells carried over from
// earlier lines, shared by consecutive rows that carry the same. The rest is
// read from the log again when a row is looked at, a small block of rows
// around it at a time. So a grid of every line of a huge log costs about a
// bit per log line.
class GridRows {
public:
    using Cells = std::array<std::string, kGridColumns>;

    // Empties the rows; the next ones come from `log`.
    void Clear(std::shared_ptr<const LogLines> log);
    // Appends a row: `cells` as log line `line` (whose trimmed text is
    // `LineText`) left them. Lines come in increasing order.
    void Add(std::int64_t line, std::string_view LineText, const Cells &cells);
    // Keeps the first `rows` rows.
    void Truncate(std::int64_t rows);

    std::int64_t Count() const { return lines_.Count(); }
    // The log line of row `row` (0-based).
    std::int64_t LineOf(std::int64_t row) const { return lines_.LineOf(row); }
    // Cell `col` of row `row` (0-based), valid until the next call. Throws
    // IoError(kLogFileChanged) when the log no longer holds the row's line as
    // it was imported.
    std::string_view Cell(std::int64_t row, int col) const;

    // Bytes held besides the block of rows read last.
    std::size_t MemoryBytes() const;

    // Rows read from the log at a time.
    static constexpr std::int64_t kBlockRows = 128;

private:
    // The cells carried by the rows from FirstRow on (until the next entry's):
    // bit c of Columns for each, their texts in carriedBytes_ from Offset on,
    // each as a 4-byte length and its bytes.
    struct Carried {
        std::int64_t FirstRow = 0;
        std::uint64_t Offset = 0;
        unsigned Columns = 0;
    };

    const Carried *CarriedOf(std::int64_t row) const;
    template <class Take> void ForEachCarried(const Carried &carried, Take take) const;
    bool CarriesAs(const Carried &carried, unsigned needed, const Cells &cells) const;
    void AddCarried(std::int64_t row, unsigned needed, const Cells &cells);
    void ReadBlock(std::int64_t row) const;

    std::shared_ptr<const LogLines> log_;
    FilteredLines lines_;
    std::vector<Carried> carried_;
    std::string carriedBytes_;
    // The row added last, which a pass looks at at once (none: -1).
    Cells last_;
    std::int64_t lastRow_ = -1;
    // Rows read from the log: blockFirst_ on.
    mutable std::vector<Cells> block_;
    mutable std::int64_t blockFirst_ = 0;
};
