#pragma once

#include <functional>
#include <memory>

#include "store/line_block.h"

// A log file still being written, read as `tail -f` reads it: at its end the
// reads wait for more, looking every 250 ms, until the command is
// interrupted (see StopFollowingOnInterrupt); then they end as at the end of
// any log. A file cut shorter than what was read is read again from its
// start, after `truncated` has been called.
class FollowInput : public ByteInput {
public:
    // `input` reads the descriptor `fd`; `beforeWait` runs before each wait,
    // so that the output written so far goes out.
    FollowInput(int fd, std::unique_ptr<ByteInput> input, std::function<void()> beforeWait,
                std::function<void()> truncated);
    std::size_t Read(char *buffer, std::size_t count) override;

private:
    int fd_;
    std::unique_ptr<ByteInput> input_;
    std::function<void()> beforeWait_;
    std::function<void()> truncated_;
};

// From now on Ctrl+C (SIGINT) ends every FollowInput's reading, and the
// command ends with its usual status.
void StopFollowingOnInterrupt();
