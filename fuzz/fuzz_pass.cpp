// A whole pass over any log with any options, with and without building the
// Users tree and with a tree selection: the counts stay consistent with what
// was written, and FilteredLines holds trimmed lines of the log in log order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_options.h"
#include "pass/filter_pass.h"
#include "text/byte_text.h"
#include "text/letter_case.h"

namespace {

// Stands in for the window during a fuzzed pass: it keeps the text lines it accepts and counts
// grid rows, so that the counts the pass reports can be compared with what it really handed over.
class Recorder : public PassOutput {
public:
    FilterOptions Options;
    bool Selected = false;
    std::int64_t Capacity = 5;
    std::vector<std::string> Text;
    std::int64_t Rows = 0;

    Taken AddTextLine(std::int64_t, std::string_view line) override
    {
        // Tested before the line is stored, so a capacity of 0 takes no text at all. A full box
        // ends the pass or merely refuses the line, depending on ScreenStopChk.
        if (static_cast<std::int64_t>(Text.size()) >= Capacity)
            return Options.ScreenStopChk ? Taken::Stop : Taken::NotShown;
        Text.emplace_back(line);
        return Taken::Shown;
    }
    Taken AddGridRow(const TraceRecord &, const LineView &) override
    {
        ++Rows;
        // The row is counted first, so the row that reaches the capacity is still taken; with
        // capacity 3 the third row returns Stop.
        return Options.ScreenStopChk && Rows >= Capacity ? Taken::Stop : Taken::Shown;
    }
    void ShowFoundCount(std::int64_t found) override { FUZZ_CHECK(found > 0 && found % 100 == 0); }
    Pause OfferPause() override { return Pause::Continue; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    Recorder out;
    out.Options = TakeOptions(bytes);
    // One byte sets up the run: bit 0 the form, bit 1 the tree, bit 2 the selection, bits 3 to 5
    // the capacity, bit 6 the node's kind, bit 7 the encoding. For example 0x2D gives tab form, a
    // selection and capacity 5.
    const std::string_view mode = bytes.substr(0, 1);
    bytes.remove_prefix(mode.size());
    const unsigned m = mode.empty() ? 0 : static_cast<unsigned char>(mode[0]);
    const bool gridMode = m & 1;
    const bool buildUsers = m & 2;
    out.Selected = m & 4;
    out.Capacity = (m >> 3) % 8;

    // Detected, or read as UTF-16 LE: Unicode letter case on any text.
    const EncodingChoice encoding =
        (m & 128) != 0 ? EncodingChoice(TextEncoding::Utf16Le) : std::nullopt;
    const auto log = std::shared_ptr<const LogLines>(
        LogLines::FromText(bytes, BlockReader::kReadSize, encoding));
    TraceRecord record;
    UsersTree users;
    FilteredLines filtered;
    TreeSelection node{"1", "SA(", (m & 64) != 0};
    PassOptions options{out.Options};
    if (out.Selected)
        options.Selection = node;
    FilterPass pass({log, gridMode, buildUsers, record, users, filtered}, options, out);
    try {
        pass.Run();
    } catch (const InvalidExpression &) {
        // Refused before any line was looked at.
        FUZZ_CHECK(filtered.Count() == 0 && out.Text.empty() && out.Rows == 0);
        return 0;
    }

    FUZZ_CHECK(pass.ShownCount() <= pass.FoundCount());
    FUZZ_CHECK(pass.FoundCount() <= filtered.Count() + 1);
    // Grid rows leave nothing in Text, so this bound holds for the text form alone.
    if (!gridMode)
        FUZZ_CHECK(pass.ShownCount() <= static_cast<std::int64_t>(out.Text.size()));
    std::int64_t previous = -1;
    for (std::int64_t i = 0; i < filtered.Count(); ++i) {
        const std::string entry = filtered[i];
        FUZZ_CHECK(entry == text::Trim(entry));
        FUZZ_CHECK(entry == text::Trim((*log)[filtered.LineOf(i)]));
        FUZZ_CHECK(filtered.LineOf(i) > previous);
        previous = filtered.LineOf(i);
    }
    for (const auto &user : users.Users()) {
        FUZZ_CHECK(!user.Text.empty() && user.Text.back() == ')');
        // Upper-casing with the log's own letter rules must change nothing, as the stored name is
        // already in upper case.
        FUZZ_CHECK(user.Text == text::UpperCase(user.Text, log->Letters()));
    }
    return 0;
}
