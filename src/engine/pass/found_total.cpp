/*
 * Counts the units that a set of options finds, showing none of them. When every line passes, the
 * log's own count or the sum of a stream's block sizes is the answer; otherwise a FilterPass runs
 * into an output that keeps nothing. The stop flag is looked at after each block or at the pass's
 * pauses.
 */
#include "pass/found_total.h"

#include "store/io_error.h"

namespace {

class CountingOutput : public PassOutput {
public:
    explicit CountingOutput(const std::atomic<bool> &stop) : stop_(stop) {}

    Taken AddTextLine(std::int64_t, std::string_view) override { return Taken::Shown; }
    Taken AddGridRow(const TraceRecord &, const LineView &) override { return Taken::Shown; }
    void ShowFoundCount(std::int64_t) override {}
    Pause OfferPause() override
    {
        // Relaxed order is enough, as only the flag itself is read; a late view just cancels at a
        // later pause.
        return stop_.load(std::memory_order_relaxed) ? Pause::Cancel : Pause::Continue;
    }

private:
    const std::atomic<bool> &stop_;
};

} // namespace

bool EveryLinePasses(const PassOptions &options)
{
    const FilterOptions &o = options.Filter;
    // "Comments" makes a comment line the header of the line after it.
    const bool narrowed = o.RevChk || o.CommentsChk || o.WholeChk || !o.IncludeText.empty() ||
                          !o.ExcludeText.empty() || !o.DateText.empty() || !o.FromText.empty() ||
                          !o.ToText.empty() || o.StartLine != 0 || options.Selection;
    return o.AllChk && !narrowed;
}

std::int64_t CountLines(LineSource &lines, const std::atomic<bool> &stop)
{
    std::int64_t count = 0;
    while (const LineBlock *block = lines.NextBlock()) {
        if (stop.load(std::memory_order_relaxed))
            throw OperationCancelled();
        // EndLine is one past the last line: a block from 100 to 150 adds 50.
        count += block->EndLine() - block->FirstLine();
    }
    return count;
}

std::int64_t CountFoundUnits(PassContext context, PassOptions options,
                             const std::atomic<bool> &stop)
{
    // Cleared before EveryLinePasses looks, which takes any start line as narrowing.
    options.Filter.StartLine = 0;
    options.Filter.ScreenStopChk = false;
    context.BuildUsers = false;
    context.Times = nullptr;
    if (EveryLinePasses(options) && !context.StatementFilter)
        return context.Stream ? CountLines(*context.Stream, stop) : context.Log->Count();
    CountingOutput output(stop);
    FilterPass pass(std::move(context), std::move(options), output);
    pass.Run();
    return pass.FoundCount();
}
