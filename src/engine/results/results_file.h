#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

#include "results/filtered_lines.h"

// The low-level write the results file makes, replaceable by tests that need
// a write to fail or to stall.
struct WriteCalls {
    std::function<long(int fd, const char *data, std::size_t count)> Write;
};

// Writes the results file safely: the lines go to a new file beside the
// target, which takes the target's place in one rename only once every byte
// is on disk. On any failure the new file is removed and an existing target
// stays as it was.
class ResultsFile {
public:
    // Checks that the target can be written; throws IoError starting with
    // "Cannot create output file" when it cannot: a folder of that name, a
    // missing folder, no right to write, a read-only file, another user's link
    // in a shared folder. Creates nothing yet.
    explicit ResultsFile(std::string target);
    ResultsFile(std::string target, WriteCalls calls);
    ~ResultsFile();
    ResultsFile(const ResultsFile &) = delete;
    ResultsFile &operator=(const ResultsFile &) = delete;

    // Told after each block written; returns false to give the save up.
    using KeepGoing = std::function<bool()>;

    // Creates the new file, writes each line (read again from the log)
    // followed by CR LF in the log's encoding, flushes, closes and renames.
    // UTF-16 starts with its byte order mark, UTF-8 with its mark when the
    // log had one; a UTF-8 line that is no valid UTF-8 keeps its bytes. Throws IoError with the
    // system's text on a failure, IoError(kLogFileChanged) when the log's file
    // has changed since its import, and OperationCancelled when `keepGoing`
    // gives up; in every case the new file is removed and the target stays as
    // it was.
    void WriteAndCommit(const FilteredLines &lines, const KeepGoing &keepGoing = {});

    // The new file's name while it is being written.
    const std::string &TempName() const { return tempName_; }

private:
    void CreateTemp();
    void WriteAll(const char *data, std::size_t size);
    void Discard();

    std::string target_;
    WriteCalls calls_;
    std::string tempName_;
    int fd_ = -1;
    unsigned targetMode_ = 0;
    bool targetExists_ = false;
    uid_t targetUid_ = 0;
    gid_t targetGid_ = 0;
};

extern const char *const kCannotCreateOutputFile;
