/*
 * Finds the event header in force at a log line by sweeping forward. At opens the log on first use
 * and continues where the last call stopped; an earlier line would get the fields of the latest
 * header already passed.
 */
#include "export/event_headers.h"

#include "records/line_classifier.h"
#include "store/io_error.h"
#include "text/byte_text.h"
#include "time/event_header.h"

HeaderFields HeaderFieldsOf(std::string_view commentText, LetterCase letters)
{
    std::string upper;
    const EventHeaderFields fields = ReadEventHeader(commentText, upper, letters);
    // Copied into strings that outlive the local `upper`.
    return {std::string(fields.User), std::string(fields.Connection), std::string(fields.Date)};
}

const HeaderFields &EventHeaderSweep::At(std::int64_t line)
{
    if (!lines_)
        lines_ = log_->ReadFrom(0);
    for (; next_ <= line; ++next_) {
        while (!block_ || next_ >= block_->EndLine()) {
            block_ = lines_->NextBlock();
            if (!block_)
                throw IoError(kLogFileChanged);
        }
        const std::string_view text = text::Trim(block_->Line(next_));
        if (IsCommentLine(text) && IsEventHeader(text))
            fields_ = HeaderFieldsOf(text, log_->Letters());
    }
    return fields_;
}
