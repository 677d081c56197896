#include "records/trace_record.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/byte_text.h"
#include "text/letter_case.h"

const std::array<std::string_view, kGridColumns> kGridHeaders = {
    "Type",        "DB User",  "ID",          "Date/Time", "Command",
    "Application", "Login ID", "Terminal Id", "Domain",    "Finish Date/Time",
    "Duration",    "CPU",      "Reads",       "Writes"};

namespace {

constexpr std::size_t kRestLimit = RecordLayout::kRestLimit;
constexpr int kNone = -1;

// The grid column of each field of the line, by field number.
constexpr int kFieldColumn[] = {
    kTypeCol,           kDbUserCol,      kNone,       kIdCol,       kDateTimeCol,
    kFinishDateTimeCol, kApplicationCol, kCommandCol, kDurationCol, kCpuCol,
    kReadsCol,          kWritesCol,      kDomainCol,  kLoginIdCol,  kTerminalIdCol};
constexpr int kFieldsRead = RecordLayout::kFieldsRead;
static_assert(std::size(kFieldColumn) == kFieldsRead);
static_assert(kFieldColumn[RecordLayout::kFieldsToCommand - 1] == kCommandCol &&
              kFieldColumn[0] == kTypeCol);

struct FieldTables {
    // The columns set by a line whose split visits n fields.
    unsigned PresentOfFieldCount[kFieldsRead + 1] = {};
    bool ColumnsAgree = true;
};

constexpr FieldTables MakeFieldTables()
{
    FieldTables t;
    for (int field = 0; field < kFieldsRead; ++field) {
        const int column = kFieldColumn[field];
        t.PresentOfFieldCount[field + 1] =
            t.PresentOfFieldCount[field] | (column == kNone ? 0u : 1u << column);
        if (column != kNone && RecordLayout::kFieldOfColumn[column] != field)
            t.ColumnsAgree = false;
    }
    return t;
}
constexpr FieldTables kTables = MakeFieldTables();
static_assert(kTables.ColumnsAgree, "kFieldOfColumn must invert kFieldColumn");

#if defined(__SSE2__)
// std::popcount is a call without the instruction, which the portable
// build cannot assume.
int CountBits(std::uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + (x >> 2 & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int>(x * 0x0101010101010101u >> 56);
}

// Bit i is set when bytes[i] is a tab, for 16 bytes.
unsigned TabsAt(const char *bytes)
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t'))));
}

// The same for 64 bytes.
std::uint64_t TabsIn64(const char *bytes)
{
    return TabsAt(bytes) | std::uint64_t{TabsAt(bytes + 16)} << 16 |
           std::uint64_t{TabsAt(bytes + 32)} << 32 | std::uint64_t{TabsAt(bytes + 48)} << 48;
}

std::uint64_t TopBit(std::uint64_t mask)
{
    return std::uint64_t{1} << 63 >> std::countl_zero(mask);
}
#endif

} // namespace

void TraceRecord::Release()
{
    for (auto *columns : {&RecordCols, &RecordColsUpper})
        for (std::string &column : *columns)
            std::string().swap(column);
}

void RecordAtEnd::ApplyTo(TraceRecord &record, LetterCase letters) const
{
    for (unsigned mask = Set; mask != 0; mask &= mask - 1) {
        const int column = std::countr_zero(mask);
        record.RecordCols[column] = Cols[column];
        text::UpperCase(Cols[column], record.RecordColsUpper[column], letters);
    }
}

// The split walks the fields from tab to tab: field 0 runs to the first tab,
// and the rest of the line is then cut to 2000 characters, a cut that each
// later step keeps (it cuts within the one before). The walk ends after 15
// fields or where nothing is left, so a tab at the very end of the text taken
// adds no empty field. Here the tabs are found first, 64 bytes a step and then
// 16 for the rest, and the fields follow from them.
void RecordLayout::Scan(std::string_view LineText, int fieldLimit)
{
    line_ = LineText;
    present_ = 0;
    const std::size_t n = LineText.size();
    if (n == 0)
        return;
    // The tabs, in order, straight into ends_: the fields end there. A block
    // may add more than are needed, which ends_ has room for.
    std::size_t *const tabs = ends_;
    int count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        auto tabsAt = [&](std::size_t offset) { return TabsAt(LineText.data() + offset); };
        // 64 bytes a step while they last: fewer, better predicted steps.
        for (; i + 64 <= n && count < fieldLimit; i += 64)
            for (std::uint64_t mask = TabsIn64(LineText.data() + i); mask != 0; mask &= mask - 1)
                tabs[count++] = i + static_cast<std::size_t>(std::countr_zero(mask));
        for (; i < n && count < fieldLimit; i += 16) {
            // The last block is read from the line's last 16 bytes, less
            // those already seen.
            unsigned mask = i + 16 <= n ? tabsAt(i) : tabsAt(n - 16) >> (i - (n - 16));
            for (; mask != 0; mask &= mask - 1)
                tabs[count++] = i + static_cast<std::size_t>(std::countr_zero(mask));
        }
    } else
#endif
    {
        for (; i < n && count < fieldLimit; ++i)
            if (LineText[i] == '\t')
                tabs[count++] = i;
    }
    if (count == 0) {
        ends_[0] = n;
        present_ = kTables.PresentOfFieldCount[1];
        return;
    }
    // The text taken after the first tab; tabs past it end no field.
    const std::size_t limit = std::min(n, tabs[0] + 1 + kRestLimit);
    while (tabs[count - 1] >= limit)
        --count;
    count = std::min(count, fieldLimit);
    int fields = count;
    if (count < fieldLimit && tabs[count - 1] + 1 < limit) {
        ends_[count] = limit;
        fields = count + 1;
    }
    present_ = kTables.PresentOfFieldCount[fields];
}

// A record's user is read from fields near its two ends (1 and 3, 12 to 14):
// counting the tabs, then finding the first four and the last three, costs
// less than noting where each lies. Lines this path does not fit (short,
// without a tab, long enough for the cut, or with more fields than are read)
// take Scan.
void RecordLayout::ScanUserFields(std::string_view LineText)
{
#if defined(__SSE2__)
    const std::size_t n = LineText.size();
    if (n < 64 || n > kRestLimit + 1) {
        Scan(LineText);
        return;
    }
    // Bit i of masks[c] is set when byte 64 c + i is a tab; bit i of last,
    // when byte n - 64 + i is.
    const char *const text = LineText.data();
    std::uint64_t masks[(kRestLimit + 1 + 63) / 64];
    int chunks = 0;
    int tabs = 0;
    for (std::size_t at = 0; at + 64 <= n; at += 64) {
        masks[chunks] = TabsIn64(text + at);
        tabs += CountBits(masks[chunks++]);
    }
    const std::uint64_t last = TabsIn64(text + n - 64);
    if (const std::size_t rest = n % 64; rest != 0) {
        masks[chunks] = last >> (64 - rest);
        tabs += CountBits(masks[chunks++]);
    }
    if (tabs == 0 || tabs >= kFieldsRead) {
        Scan(LineText);
        return;
    }
    line_ = LineText;
    const int want = std::min(tabs, 3);
    int front = 0;
    for (int c = 0; front < std::min(tabs, 4); ++c)
        for (std::uint64_t mask = masks[c]; mask != 0 && front < 4; mask &= mask - 1)
            ends_[front++] =
                64 * static_cast<std::size_t>(c) + static_cast<std::size_t>(std::countr_zero(mask));
    // The last tabs, from the highest bit of masks whose bit 0 is byte `at`.
    int back = tabs;
    auto takeLast = [&](std::uint64_t mask, std::size_t at) {
        for (; mask != 0 && back > tabs - want; mask &= ~TopBit(mask))
            ends_[--back] = at + 63 - static_cast<std::size_t>(std::countl_zero(mask));
    };
    // They lie most often within the last 64 bytes.
    takeLast(last, n - 64);
    if (back > tabs - want) {
        back = tabs;
        for (int c = chunks - 1; back > tabs - want; --c)
            takeLast(masks[c], 64 * static_cast<std::size_t>(c));
    }
    // As in Scan: the text after the last tab is a field, unless empty.
    int fields = tabs;
    if (ends_[tabs - 1] + 1 < n) {
        ends_[tabs] = n;
        fields = tabs + 1;
    }
    present_ = kTables.PresentOfFieldCount[fields];
#else
    Scan(LineText);
#endif
}
