#pragma once

#include <exception>

#include "store/line_block.h"
#include "store/worker_thread.h"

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
    ReadAheadLines(const ReadAheadLines &) = delete;
    ReadAheadLines &operator=(const ReadAheadLines &) = delete;

    // A failure of the source is thrown here, in its turn, and again at
    // every call after it.
    const LineBlock *NextBlock() override;

private:
    // Starts reading the next block on the second thread.
    void ReadNext();
    // What the second thread read: a block's bytes, or nullptr after the
    // last; its failure is thrown.
    LineBlock *TakeRead();

    TwoStepLineSource &source_;
    // How much of each block's line ends the second thread finds, moved a
    // step a block away from the thread the other one waits for.
    int shares_ = TwoStepLineSource::kShares / 2;
    LineBlock *read_ = nullptr; // the second thread's, while it reads
    // The caller's: the end handed out, or the failure thrown.
    bool ended_ = false;
    std::exception_ptr failure_;
    // Last, so that it is dropped first: it waits for the read under way.
    WorkerThread reader_;
};
