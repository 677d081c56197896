#pragma once

#include <array>
#include <string>
#include <string_view>

// The ten display columns of a tab-delimited line, in the grid's order.
enum GridColumn : int {
    kTypeCol = 0,
    kDbUserCol = 1,
    kIdCol = 2,
    kDateTimeCol = 3,
    kCommandCol = 4,
    kApplicationCol = 5,
    kLoginIdCol = 6,
    kTerminalIdCol = 7,
    kDomainCol = 8,
    kFinishDateTimeCol = 9,
};
constexpr int kGridColumns = 10;

extern const std::array<std::string_view, kGridColumns> kGridHeaders;

// The record of the tab-delimited line in hand. It belongs to the window, not
// to a line: a column is written only when its field is present, so later
// lines (and later passes) inherit the columns that they lack.
struct TraceRecord {
    std::array<std::string, kGridColumns> RecordCols;
    std::array<std::string, kGridColumns> RecordColsUpper;
};

// The displayed fields of one trimmed tab-delimited line, by column, as views
// into the line: bit c of Present is set when column c is present. These are
// exactly what SplitRecord stores; a pass that needs only some of them can
// copy and upper-case those alone.
struct RecordFields {
    std::array<std::string_view, kGridColumns> Values;
    unsigned Present = 0;
};
void SplitRecordFields(std::string_view LineText, RecordFields &fields);

// Splits one trimmed tab-delimited line into the record. After each tab only
// the next 2000 characters are looked at; fields 2, 8 to 11 and 15 on are
// not shown.
void SplitRecord(std::string_view LineText, TraceRecord &record);
