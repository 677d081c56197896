#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "store/line_block.h"

// Reads the next block of a source on a second thread while the current one
// is worked on, so that the reading, the line ends and the work on the lines
// share two cores: the second thread brings the bytes and finds the line
// ends of a part of them, as large as keeps the two threads even; the
// caller's finds the rest before it works on the lines. The source's blocks
// must stay valid until the second call after the one that gave them, as a
// BlockReader's do, and its reads must always finish (a file, not a pipe):
// dropping this waits for the read under way.
class ReadAheadLines : public LineSource {
public:
    explicit ReadAheadLines(TwoStepLineSource &source);
    ~ReadAheadLines() override;
    ReadAheadLines(const ReadAheadLines &) = delete;
    ReadAheadLines &operator=(const ReadAheadLines &) = delete;

    // A failure of the source is thrown here, in its turn, and again at
    // every call after it.
    const LineBlock *NextBlock() override;

private:
    void Work();
    // What the second thread read next: a block's bytes, or nullptr after
    // the last; its failure is thrown.
    LineBlock *TakeRead();

    TwoStepLineSource &source_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // The second thread's: the block read ahead, until it is taken, or the
    // end (nullptr), with the failure that ended it.
    bool ready_ = false;
    LineBlock *block_ = nullptr;
    std::exception_ptr readError_;
    // The caller waits for the block being read.
    bool callerWaits_ = false;
    bool stop_ = false;
    // The caller's: the end handed out, or the failure thrown.
    bool ended_ = false;
    std::exception_ptr failure_;
    std::thread worker_;
};
