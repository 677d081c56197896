#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "store/io_error.h"
#include "store/log_lines.h"

// Told the bytes read so far; returns false to give the reading up, which
// then throws OperationCancelled.
using ReadProgress = std::function<bool(std::uint64_t bytesRead)>;

// The size of the named entry as a directory listing gives it (files and
// folders alike), or 0 when there is none.
std::uint64_t FileSizeOf(const std::string &path);

// The log file cannot be opened: what() is "Cannot open log file", Reason()
// says why in the system's words.
class CannotOpenLog : public IoError {
public:
    explicit CannotOpenLog(std::string reason);
    const std::string &Reason() const { return reason_; }

private:
    std::string reason_;
};

// The low-level calls the reader makes, replaceable by tests that need a read
// to fail part-way.
struct FileCalls {
    std::function<long(int fd, char *buffer, std::size_t count)> Read;
};

// Imports a log file: reads it once, in large blocks, and returns a store that
// reads it again when its lines are needed. Only a regular file can be opened;
// anything else (no such file, a folder, a device, no right to read) throws
// CannotOpenLog. A failure while reading throws IoError with
// the system's text. The file is read up to the size it had when it was
// opened: a live trace that keeps growing is read to that point (the store
// says so). Never mapped, so a writer that truncates the file meanwhile
// cannot harm the program. The store's later reads go through `calls` too.
// Without a chosen encoding it is detected (see LogLines::Import). Each block
// read is shown to `observer`, if any.
std::shared_ptr<LogLines> ReadLogFile(const std::string &path, const ReadProgress &progress,
                                      const FileCalls &calls = {}, EncodingChoice encoding = {},
                                      BlockObserver *observer = nullptr);

// Reads a log from a descriptor that is already open (standard input, a
// pipe, a FIFO) to its end. Such input cannot be read a second time, so the
// store keeps its bytes in memory. The descriptor stays open. A read failure
// throws IoError with the system's text.
std::shared_ptr<LogLines> ReadLogStream(int fd, const ReadProgress &progress,
                                        EncodingChoice encoding = {});

// The bytes of a descriptor that is already open, read as they come (a
// descriptor left non-blocking is waited for). The descriptor stays open. A
// read failure throws IoError with the system's text.
std::unique_ptr<ByteInput> DescriptorInput(int fd);

extern const char *const kCannotOpenLogFile;
