#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

// The display columns of a tab-delimited line, in the grid's order: the ten
// the grid began with, then the event's four figures at its right.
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
    kDurationCol = 10,
    kCpuCol = 11,
    kReadsCol = 12,
    kWritesCol = 13,
};
constexpr int kGridColumns = 14;

extern const std::array<std::string_view, kGridColumns> kGridHeaders;

// The record of the tab-delimited line in hand. It belongs to the window, not
// to a line: a column is written only when its field is present, so later
// lines (and later passes) inherit the columns that they lack.
struct TraceRecord {
    std::array<std::string, kGridColumns> RecordCols;
    std::array<std::string, kGridColumns> RecordColsUpper;

    // Empties every column and gives its memory back, which assigning empty
    // strings would not.
    void Release();
};

// The columns as a log's last line leaves them, for those that some line of
// the log sets (bit c of Set): what a pass through the whole log leaves in
// any record. An import works them out, so that a pass which can find nothing
// need not read the log for them.
struct RecordAtEnd {
    std::array<std::string, kGridColumns> Cols;
    unsigned Set = 0;

    // Upper-cased by the log's letter case, as a pass stores them.
    void ApplyTo(TraceRecord &record, LetterCase letters) const;
};

// Where the displayed fields of one trimmed tab-delimited line lie, found in
// one scan of the line: which columns it sets, and the field of each as a view
// into the line. A pass that needs only some of them can copy and upper-case
// those alone.
class RecordLayout {
public:
    static constexpr int kFieldsRead = 15;
    // The text after the first tab that the fields are read from.
    static constexpr std::size_t kRestLimit = 2000;
    // The fields up to "Command", the last of the columns that classify a line.
    static constexpr int kFieldsToCommand = 8;
    // The field of the line that holds each column.
    static constexpr int kFieldOfColumn[kGridColumns] = {0,  1,  3, 4, 7, 6,  13,
                                                         14, 12, 5, 8, 9, 10, 11};

    RecordLayout() = default;
    // Only the first `fieldLimit` fields are looked for: the scan stops there.
    explicit RecordLayout(std::string_view LineText, int fieldLimit = kFieldsRead)
    {
        Scan(LineText, fieldLimit);
    }
    // The same for another line, reusing this object.
    void Scan(std::string_view LineText, int fieldLimit = kFieldsRead);
    // The columns a record's user and connection are read from.
    static constexpr int kUserColumns[] = {kDbUserCol, kIdCol, kLoginIdCol, kTerminalIdCol,
                                           kDomainCol};
    // As Scan, for a reader of the user's columns alone: Present() is whole,
    // Column() holds only for the user's columns.
    void ScanUserFields(std::string_view LineText);
    // Bit c is set when the line has a field for column c.
    unsigned Present() const { return present_; }
    // The field of a present column.
    std::string_view Column(int column) const
    {
        const int field = kFieldOfColumn[column];
        const std::size_t begin = field == 0 ? 0 : ends_[field - 1] + 1;
        return {line_.data() + begin, ends_[field] - begin};
    }

private:
    std::string_view line_;
    unsigned present_ = 0;
    // Where each field read ends (its tab, or the end of the text taken),
    // with room for the tabs of one more 64-byte step while they are found.
    std::size_t ends_[kFieldsRead + 64];
};
