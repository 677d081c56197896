#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "line_block.h"

// Cuts the next block of a source on a second thread while the current one
// is worked on, so that the reading, the line ends and the work on the lines
// share two cores. The source's blocks must stay valid until the second call
// after the one that gave them, as a BlockReader's do, and its reads must
// always finish (a file, not a pipe): dropping this waits for the read under
// way.
class ReadAheadLines : public LineSource {
public:
    explicit ReadAheadLines(LineSource &source);
    ~ReadAheadLines() override;
    ReadAheadLines(const ReadAheadLines &) = delete;
    ReadAheadLines &operator=(const ReadAheadLines &) = delete;

    // A failure of the source is thrown here, in its turn.
    const LineBlock *NextBlock() override;

private:
    void Work();

    LineSource &source_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // The block cut ahead, until it is taken.
    bool ready_ = false;
    const LineBlock *block_ = nullptr;
    std::exception_ptr error_;
    bool ended_ = false;
    bool stop_ = false;
    std::thread worker_;
};
