/*
 * Turns the end of another input into a wait: Read asks it again after each pause until bytes come
 * or SIGINT's handler has set the flag that all instances share.
 */
#include "follow_input.h"

#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kLookEveryMs = 250;

volatile std::sig_atomic_t interrupted = 0;

void NoteInterrupt(int)
{
    interrupted = 1;
}

} // namespace

FollowInput::FollowInput(int fd, std::unique_ptr<ByteInput> input, std::function<void()> beforeWait,
                         std::function<void()> truncated)
    : fd_(fd), input_(std::move(input)), beforeWait_(std::move(beforeWait)),
      truncated_(std::move(truncated))
{
}

std::size_t FollowInput::Read(char *buffer, std::size_t count)
{
    for (;;) {
        if (const std::size_t got = input_->Read(buffer, count); got > 0)
            return got;
        // Looked at only after an empty read, so bytes already in the file are still handed out
        // before the end.
        if (interrupted)
            return 0;
        struct stat st {};
        // The descriptor's own offset counts what was read: at 500, a file cut to 200 is rewound,
        // while one of 500 just has nothing new.
        if (::fstat(fd_, &st) == 0 && st.st_size < ::lseek(fd_, 0, SEEK_CUR)) {
            ::lseek(fd_, 0, SEEK_SET);
            if (truncated_)
                truncated_();
            continue;
        }
        if (beforeWait_)
            beforeWait_();
        // The signal cuts the wait short.
        ::poll(nullptr, 0, kLookEveryMs);
    }
}

void StopFollowingOnInterrupt()
{
    struct sigaction action {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress ends at once.
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
}
