#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/log_lines.h"
#include "text/text_encoding.h"

// Text form: what the event header that heads a line (the last comment line
// at or before it that names a connection) tells of it, as the Users tree and
// the summary read it (ReadEventHeader).
struct HeaderFields {
    std::string User;
    std::string Connection;
    std::string Time;
    bool Empty() const { return User.empty() && Connection.empty() && Time.empty(); }
};

HeaderFields HeaderFieldsOf(std::string_view commentText, LetterCase letters);

// Walks the log forward once, for lines asked in increasing order: an
// export's or the command line's lines each get their header's fields
// without a look back.
class EventHeaderSweep {
public:
    explicit EventHeaderSweep(std::shared_ptr<const LogLines> log) : log_(std::move(log)) {}

    // The fields of the header of line `line` (0-based), or empty fields
    // before the first header. Throws IoError when the log changed.
    const HeaderFields &At(std::int64_t line);

private:
    std::shared_ptr<const LogLines> log_;
    std::unique_ptr<TwoStepLineSource> lines_;
    const LineBlock *block_ = nullptr;
    std::int64_t next_ = 0;
    HeaderFields fields_;
};
