/*
 * Drains the buffer to the descriptor, looping because write may take only part of it.
 */
#include "output_writer.h"

#include <cerrno>
#include <unistd.h>

void OutputWriter::Flush()
{
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            // Unwritten bytes are dropped, so a later Flush does not send them.
            buffer_.clear();
            throw OutputError(name_ + ": " + SystemErrorText(errno));
        }
        done += static_cast<std::size_t>(wrote);
    }
    buffer_.clear();
}
