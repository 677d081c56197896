#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "store/log_lines.h"

// How the lines of a log are written back: in its encoding, so that other
// tools read the results as they read the log. UTF-16 starts with its byte
// order mark, UTF-8 with its mark when the log had one; Windows-1252 and
// UTF-8 lines keep their bytes, also those that are no valid UTF-8.
class SavedForm {
public:
    // No log at all saves as Windows-1252.
    explicit SavedForm(const LogLines *log);
    // A log that is not in a store, as its reader found it.
    SavedForm(TextEncoding encoding, bool hadMark);

    // True when the lines' bytes are not written as they are.
    bool Transcodes() const { return IsUtf16(encoding_); }
    std::string_view Mark() const { return mark_ ? MarkOf(encoding_) : std::string_view(); }
    // Bytes a line of `size` bytes may take, with a line end of two.
    std::size_t MostBytes(std::size_t size) const { return Transcodes() ? 2 * size + 4 : size + 2; }
    // Appends the line and the line end.
    void Append(std::string_view line, std::string_view lineEnd, std::string &out) const;

private:
    TextEncoding encoding_;
    bool mark_;
};
