#pragma once

#include <memory>

#include "store/log_lines.h"
#include "store/read_ahead.h"

// The lines a pass reads from its log's file, block by block from `first`;
// in a log of more than one block the next block is read on a second core
// meanwhile.
class PassLines {
public:
    ~PassLines() { Close(); }

    LineSource &Open(const LogLines &log, std::int64_t first = 0)
    {
        Close();
        own_ = log.ReadFrom(first);
        if (log.Size() <= BlockReader::kReadSize)
            return *own_;
        readAhead_ = std::make_unique<ReadAheadLines>(*own_);
        return *readAhead_;
    }

    // The read-ahead goes first: its thread reads from the file's lines.
    void Close()
    {
        readAhead_.reset();
        own_.reset();
    }

private:
    std::unique_ptr<TwoStepLineSource> own_;
    std::unique_ptr<ReadAheadLines> readAhead_;
};
