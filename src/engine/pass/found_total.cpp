#include "pass/found_total.h"

namespace {

class CountingOutput : public PassOutput {
public:
    explicit CountingOutput(const std::atomic<bool> &stop) : stop_(stop) {}

    Taken AddTextLine(std::int64_t, std::string_view) override { return Taken::Shown; }
    Taken AddGridRow(const TraceRecord &, const LineView &) override { return Taken::Shown; }
    void ShowFoundCount(std::int64_t) override {}
    Pause OfferPause() override
    {
        return stop_.load(std::memory_order_relaxed) ? Pause::Cancel : Pause::Continue;
    }

private:
    const std::atomic<bool> &stop_;
};

} // namespace

std::int64_t CountFoundUnits(PassContext context, PassOptions options,
                             const std::atomic<bool> &stop)
{
    options.Filter.StartLine = 0;
    options.Filter.ScreenStopChk = false;
    context.BuildUsers = false;
    context.Times = nullptr;
    CountingOutput output(stop);
    FilterPass pass(std::move(context), std::move(options), output);
    pass.Run();
    return pass.FoundCount();
}
