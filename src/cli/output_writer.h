#pragma once

#include <string>
#include <string_view>

#include "store/io_error.h"

// A write to an output failed; the message names the output.
class OutputError : public IoError {
public:
    using IoError::IoError;
};

// A descriptor written through a buffer; nothing is written but by Flush(),
// which the owner calls at the end. A failed write throws OutputError naming the
// output and the system's reason; a reader that went away ends the program by SIGPIPE, as it
// ends any filter in a pipeline.
class OutputWriter {
public:
    // `name` names the output in messages.
    OutputWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    OutputWriter(const OutputWriter &) = delete;
    OutputWriter &operator=(const OutputWriter &) = delete;

    void Write(std::string_view bytes)
    {
        buffer_.append(bytes);
        if (buffer_.size() >= kFlushAt)
            Flush();
    }
    // The buffer, for a writer that builds a line in place.
    std::string &Buffer() { return buffer_; }
    void FlushIfFull()
    {
        if (buffer_.size() >= kFlushAt)
            Flush();
    }
    void Flush();

private:
    static constexpr std::size_t kFlushAt = 64 * 1024;

    int fd_;
    std::string name_;
    std::string buffer_;
};
