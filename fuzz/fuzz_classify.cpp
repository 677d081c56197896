// Classifying any line with any boxes, in both forms: the flags agree with
// their definitions and the pending comment follows the line.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_options.h"
#include "records/line_classifier.h"
#include "reference.h"
#include "text/byte_text.h"

// The front of the input becomes the options, the low bit of the next byte picks the form, and the
// trimmed rest is classified as one line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const FilterOptions options = TakeOptions(bytes);
    const bool gridMode = !bytes.empty() && (bytes.front() & 1);
    const std::string_view lineText = text::Trim(bytes.substr(bytes.empty() ? 0 : 1));

    TraceRecord record;
    if (gridMode)
        reference::SplitRecord(lineText, record);
    ClassifyState state;
    state.PendingComment = {"-- earlier", 0};
    const LineClass c = reference::ClassifyLine(options, gridMode, {lineText, 1}, record, state);

    FUZZ_CHECK(c.IsComment == text::StartsWith(lineText, "-- "));
    FUZZ_CHECK(state.PreviousComment.Line == 0);
    FUZZ_CHECK(!c.FeedsUsers || (c.IsComment && !gridMode));
    if (!gridMode && c.IsComment)
        FUZZ_CHECK(!c.KindMatched);
    // A line that is no comment leaves the pending comment in place; clearing it is the caller's
    // job.
    if (!c.IsComment)
        FUZZ_CHECK(state.PendingComment.Line == 0);
    else
        FUZZ_CHECK(state.PendingComment.Empty() || state.PendingComment.Line == 1);
    if (options.AllChk)
        FUZZ_CHECK(c.Selected == !options.RevChk);
    return 0;
}
