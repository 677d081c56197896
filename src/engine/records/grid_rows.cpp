#include "records/grid_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "store/io_error.h"
#include "text/byte_text.h"

namespace {

constexpr unsigned kAllColumns = (1u << kGridColumns) - 1;
// Rows close together in the log mostly share a read of this size.
constexpr std::size_t kReadSize = 64 << 10;

// The columns whose cell the line gives back as it is.
unsigned ColumnsFromLine(std::string_view LineText, const GridRows::Cells &cells)
{
    const RecordLayout layout(LineText);
    unsigned same = 0;
    for (unsigned mask = layout.Present(); mask != 0; mask &= mask - 1) {
        const int column = std::countr_zero(mask);
        if (layout.Column(column) == cells[static_cast<std::size_t>(column)])
            same |= 1u << column;
    }
    return same;
}

} // namespace

void GridRows::Clear(std::shared_ptr<const LogLines> log)
{
    log_ = log;
    lines_.Clear(std::move(log));
    // Swapped with empty ones: assigning empty values would keep the memory.
    std::vector<Carried>().swap(carried_);
    std::string().swap(carriedBytes_);
    Cells().swap(last_);
    lastRow_ = -1;
    std::vector<Cells>().swap(block_);
    blockFirst_ = 0;
}

void GridRows::Add(std::int64_t line, std::string_view LineText, const Cells &cells)
{
    const std::int64_t row = Count();
    const unsigned needed = kAllColumns & ~ColumnsFromLine(LineText, cells);
    const Carried *previous = carried_.empty() ? nullptr : &carried_.back();
    if (!(previous ? CarriesAs(*previous, needed, cells) : needed == 0))
        AddCarried(row, needed, cells);
    lines_.Add(line);
    last_ = cells;
    lastRow_ = row;
}

// Calls `take` with each column `carried` holds and its text.
template <class Take> void GridRows::ForEachCarried(const Carried &carried, Take take) const
{
    std::uint64_t at = carried.Offset;
    for (unsigned mask = carried.Columns; mask != 0; mask &= mask - 1) {
        std::uint32_t size = 0;
        std::memcpy(&size, carriedBytes_.data() + at, sizeof size);
        at += sizeof size;
        take(std::countr_zero(mask), std::string_view(carriedBytes_).substr(at, size));
        at += size;
    }
}

// Whether a row that needs `needed` carried can share `carried`: it must
// carry those, and the same texts for every column it carries.
bool GridRows::CarriesAs(const Carried &carried, unsigned needed, const Cells &cells) const
{
    if ((needed & ~carried.Columns) != 0)
        return false;
    bool same = true;
    ForEachCarried(carried, [&](int column, std::string_view text) {
        same = same && text == cells[static_cast<std::size_t>(column)];
    });
    return same;
}

void GridRows::AddCarried(std::int64_t row, unsigned needed, const Cells &cells)
{
    carried_.push_back({row, carriedBytes_.size(), needed});
    for (unsigned mask = needed; mask != 0; mask &= mask - 1) {
        const std::string &cell = cells[static_cast<std::size_t>(std::countr_zero(mask))];
        const auto size = static_cast<std::uint32_t>(cell.size());
        carriedBytes_.append(reinterpret_cast<const char *>(&size), sizeof size);
        carriedBytes_ += cell;
    }
}

void GridRows::Truncate(std::int64_t rows)
{
    if (rows >= Count())
        return;
    FilteredLines kept;
    kept.Clear(log_);
    for (std::int64_t row = 0; row < rows; ++row)
        kept.Add(lines_.LineOf(row));
    lines_ = std::move(kept);
    const auto dropped = std::find_if(carried_.begin(), carried_.end(),
                                      [&](const Carried &c) { return c.FirstRow >= rows; });
    if (dropped != carried_.end()) {
        carriedBytes_.resize(dropped->Offset);
        carried_.erase(dropped, carried_.end());
    }
    block_.clear();
    lastRow_ = -1;
}

const GridRows::Carried *GridRows::CarriedOf(std::int64_t row) const
{
    const auto after =
        std::upper_bound(carried_.begin(), carried_.end(), row,
                         [](std::int64_t r, const Carried &c) { return r < c.FirstRow; });
    return after == carried_.begin() ? nullptr : &*std::prev(after);
}

std::string_view GridRows::Cell(std::int64_t row, int col) const
{
    const auto c = static_cast<std::size_t>(col);
    if (row == lastRow_)
        return last_[c];
    if (row < blockFirst_ || row >= blockFirst_ + static_cast<std::int64_t>(block_.size()))
        ReadBlock(row);
    return block_[static_cast<std::size_t>(row - blockFirst_)][c];
}

// Reads the rows around `row` (those a view shows, mostly), each line checked
// to be where the import found it. Lines far apart are read each on its own.
void GridRows::ReadBlock(std::int64_t row) const
{
    block_.clear();
    blockFirst_ = std::max<std::int64_t>(0, row - kBlockRows / 4);
    const std::int64_t end = std::min(Count(), blockFirst_ + kBlockRows);
    std::vector<Cells> read(static_cast<std::size_t>(end - blockFirst_));
    std::unique_ptr<LineSource> source;
    const LineBlock *lines = nullptr;
    for (std::int64_t r = blockFirst_; r < end; ++r) {
        const std::int64_t line = lines_.LineOf(r);
        if (!lines || line >= lines->EndLine()) {
            source = log_->ReadFrom(line, kReadSize);
            lines = source->NextBlock();
            if (!lines || lines->FirstLine() != line)
                throw IoError(kLogFileChanged);
        }
        Cells &cells = read[static_cast<std::size_t>(r - blockFirst_)];
        unsigned fromLine = kAllColumns;
        if (const Carried *carried = CarriedOf(r)) {
            fromLine &= ~carried->Columns;
            ForEachCarried(*carried, [&](int column, std::string_view text) {
                cells[static_cast<std::size_t>(column)] = text;
            });
        }
        const RecordLayout layout(text::Trim(lines->Line(line)));
        // The row's line gave these when it was written: a line without them
        // is no longer that line.
        if ((fromLine & ~layout.Present()) != 0)
            throw IoError(kLogFileChanged);
        for (unsigned mask = fromLine; mask != 0; mask &= mask - 1) {
            const int column = std::countr_zero(mask);
            cells[static_cast<std::size_t>(column)] = layout.Column(column);
        }
    }
    block_ = std::move(read);
}

std::size_t GridRows::MemoryBytes() const
{
    return lines_.MemoryBytes() + carried_.capacity() * sizeof(Carried) + carriedBytes_.capacity();
}
