#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "io_error.h"
#include "log_lines.h"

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

// Reads a whole log file into a new store. Only a regular file can be opened;
// anything else (no such file, a folder, a device, no right to read) throws
// CannotOpenLog. A failure while reading throws IoError with
// the system's text. The file is read in large blocks, never mapped, so a
// writer that truncates it meanwhile cannot harm the program.
std::shared_ptr<LogLines> ReadLogFile(const std::string &path, const ReadProgress &progress);

// Reads a log from a descriptor that is already open (standard input, a
// pipe, a FIFO) to its end. The descriptor stays open. A read failure throws
// IoError with the system's text.
std::shared_ptr<LogLines> ReadLogStream(int fd, const ReadProgress &progress);

// The low-level calls the reader makes, replaceable by tests that need a read
// to fail part-way.
struct FileCalls {
    std::function<long(int fd, char *buffer, std::size_t count)> Read;
};
std::shared_ptr<LogLines> ReadLogFile(const std::string &path, const ReadProgress &progress,
                                      const FileCalls &calls);

extern const char *const kCannotOpenLogFile;
