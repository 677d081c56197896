#include "time/pass_times.h"

PassTimes::PassTimes(LogTimes *log, const FilterOptions &options)
    : log_(log), from_(options.FromText), to_(options.ToText)
{
    if (!log_)
        return;
    counting_ = log_->CountTimeline;
    order_ = log_->Order ? log_->Order->Order : DateOrder::MonthFirst;
    reader_ = EventTimeReader(order_);
    // A bad bound is told before the pass reads anything; one that reads
    // only in the other order than the log's is told once that is judged.
    range_ = ReadTimeRange(from_, to_,
                           log_->Order ? std::optional(log_->Order->Order) : std::nullopt);
    ranged_ = range_.Bounded();
    inRange_ = !ranged_;
    log_->Counts.Clear();
}

void PassTimes::StartBlock(const LineBlock &block, bool gridMode)
{
    if (!InUse() || log_->Order)
        return;
    log_->Order = JudgeDateOrder(block, gridMode);
    order_ = log_->Order->Order;
    reader_ = EventTimeReader(order_);
    range_ = TimeRange(from_, to_, order_);
}

void PassTimes::StartEvent(std::string_view timeText)
{
    const auto time = reader_.Read(timeText);
    haveEvent_ = time.has_value();
    eventSelected_ = false;
    if (ranged_)
        inRange_ = time && range_.Contains(*time);
    if (!time)
        log_->Counts.AddUnreadable();
    else if (counting_)
        log_->Counts.AddEvent(*time);
}

void PassTimes::Selected()
{
    if (!counting_ || !haveEvent_ || eventSelected_)
        return;
    eventSelected_ = true;
    log_->Counts.SelectCurrent();
}
