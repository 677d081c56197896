#pragma once

#include <string>

#include "filtered_lines.h"

// Writes the results file safely: the lines go to a new file beside the
// target, which takes the target's place in one rename only once every byte
// is on disk. On any failure the new file is removed and an existing target
// stays as it was.
class ResultsFile {
public:
    // Checks that the target can be written and creates the new file; throws
    // IoError("Cannot create output file") when either fails: a folder of that
    // name, a missing folder, no right to write, a read-only file.
    explicit ResultsFile(std::string target);
    ~ResultsFile();
    ResultsFile(const ResultsFile &) = delete;
    ResultsFile &operator=(const ResultsFile &) = delete;

    // Writes each line followed by CR LF, flushes, closes and renames. Throws
    // IoError with the system's text on a write failure.
    void WriteAndCommit(const FilteredLines &lines);

    const std::string &TempName() const { return tempName_; }

private:
    void WriteAll(const char *data, std::size_t size);
    void Discard();

    std::string target_;
    std::string tempName_;
    int fd_ = -1;
    unsigned targetMode_ = 0;
    bool committed_ = false;
};

extern const char *const kCannotCreateOutputFile;
