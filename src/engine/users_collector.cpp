#include "users_collector.h"

#include "filter_options.h"
#include "letter_case.h"
#include "log_form.h"
#include "text.h"
#include "utf8_check.h"

UsersCollector::UsersCollector() : worker_([this] { Work(); }) {}

UsersCollector::~UsersCollector()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void UsersCollector::WaitUntilIdle(std::unique_lock<std::mutex> &lock)
{
    changed_.wait(lock, [&] { return block_ == nullptr; });
    if (error_)
        std::rethrow_exception(error_);
}

void UsersCollector::Take(const LineBlock &block)
{
    std::unique_lock lock(mutex_);
    WaitUntilIdle(lock);
    block_ = &block;
    lock.unlock();
    changed_.notify_all();
}

// A failure is kept for Finish.
void UsersCollector::Release() noexcept
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return block_ == nullptr; });
}

bool UsersCollector::Finish(LetterCase letters, UsersTree &users)
{
    std::unique_lock lock(mutex_);
    WaitUntilIdle(lock);
    if (!gridMode_) {
        if (letters != LetterCase::Ascii && sawHigh_)
            return false;
        users = std::move(tree_);
        return true;
    }
    users.Clear();
    for (const std::string *key : keys_) {
        text::UpperCase(*key, upper_, letters);
        users.AddLineToUsers(upper_);
    }
    return true;
}

void UsersCollector::Work()
{
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || block_ != nullptr; });
        if (stop_)
            return;
        const LineBlock &block = *block_;
        lock.unlock();
        std::exception_ptr error;
        try {
            Collect(block);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        block_ = nullptr;
        error_ = error;
        lock.unlock();
        changed_.notify_all();
    }
}

void UsersCollector::Collect(const LineBlock &block)
{
    if (block.Empty())
        return;
    if (!formKnown_) {
        gridMode_ = IsTabDelimited(block.Line(block.FirstLine()));
        formKnown_ = true;
    }
    for (std::int64_t line = block.FirstLine(); line < block.EndLine(); ++line) {
        const std::string_view lineText = text::Trim(block.Line(line));
        if (gridMode_)
            CollectRecord(lineText);
        else
            CollectComment(lineText, line);
    }
    if (gridMode_)
        KeepColumns();
}

// The record's columns as this line leaves them, and its key if it names a
// user.
void UsersCollector::CollectRecord(std::string_view lineText)
{
    layout_.Scan(lineText);
    for (const int column : {kDbUserCol, kIdCol, kLoginIdCol, kTerminalIdCol, kDomainCol})
        if (layout_.Present() >> column & 1u)
            columns_[column] = layout_.Column(column);
    if (columns_[kDbUserCol].empty())
        return;
    BuildRawRecordUserKey(columns_, key_);
    const auto [at, added] = seen_.insert(key_);
    if (added)
        keys_.push_back(&*at);
}

// Text form: a comment line that names a connection feeds the tree.
void UsersCollector::CollectComment(std::string_view lineText, std::int64_t line)
{
    if (!IsCommentLine(lineText))
        return;
    const LineView view{lineText, {}, line};
    if (!ClassifyLine(FilterOptions{}, false, view, lineText, {}, state_).FeedsUsers)
        return;
    sawHigh_ = sawHigh_ || HasNonAscii(lineText);
    text::UpperCase(lineText, upper_, LetterCase::Ascii);
    tree_.AddLineToUsers(upper_);
}

// The columns outlive the block they were read from.
void UsersCollector::KeepColumns()
{
    for (int column = 0; column < kGridColumns; ++column) {
        if (columns_[column].data() != kept_[column].data())
            kept_[column].assign(columns_[column]);
        columns_[column] = kept_[column];
    }
}
