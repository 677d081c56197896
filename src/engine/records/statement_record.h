#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "records/trace_record.h"

// The record of a tab-delimited event written over several lines: its lines
// are read as one text, joined by line ends, so a field that runs on to the
// next line (the "Command") takes that line's text up to its first tab, and
// the fields after it come from the event's last line. Each line is cut as a
// line of its own is: nothing more than 2000 characters behind its first tab
// is read. An event of one line gives the record that line alone gives.
class StatementRecord {
public:
    // A column holds at most this much; the grid shows far less of it.
    static constexpr std::size_t kMaxColumnBytes = std::size_t{1} << 20;
    static constexpr std::size_t kCommandHeadBytes = 8;

    // What classifies an event, as its first line alone gives it: the type,
    // the first bytes of the "Command", and whether the line ends in that
    // field, which then runs on to the next line that is not blank.
    struct Head {
        std::string_view Type;
        std::string_view Command;
        bool EndsInCommand = false;
    };
    // False when the line has no "Command" field: a later line of the
    // event may bring it.
    static bool ReadHead(std::string_view firstLine, Head &head);

    void Start();
    // The next line of the event, trimmed.
    void AddLine(std::string_view LineText);

    // Bit c is set when the event has a field for column c.
    unsigned Present() const { return present_; }
    const std::string &Column(int column) const { return columns_[column]; }
    // The first bytes of the "Command" field, as its first line has them,
    // and whether it runs on to a later line.
    std::string_view CommandHead() const { return commandHead_; }
    bool CommandContinues() const { return commandContinues_; }
    // Takes the columns the event has, of those in the mask `columns`, into
    // `record` (whose other columns keep their values, as they do for a
    // line); the record's upper-case copies are left for the caller. This
    // object is Start()ed again before use.
    void MoveInto(TraceRecord &record, unsigned columns = (1u << kGridColumns) - 1);

private:
    void Append(int field, std::string_view piece, bool newLine);

    std::array<std::string, kGridColumns> columns_;
    unsigned present_ = 0;
    int field_ = 0;      // the field the last line ended in
    int blankLines_ = 0; // blank lines since, joined only when text follows
    std::string commandHead_;
    bool commandContinues_ = false;
    bool started_ = false;
};
