/*
 * Reads blocks on a worker thread, one at a time, while the calling thread grows a tree from the
 * keys of the block before. `block_` is the hand-over: set by Take, null again once the worker is
 * done, and guarded with `error_` by the mutex. A block must therefore stay alive until a later
 * Take, Release or Finish has waited for it. Tab-delimited records pass through a set of distinct
 * raw keys; comment lines go straight into the worker's own tree.
 */
#include "users_collector.h"

#include <bit>

#include "filter_options.h"
#include "letter_case.h"
#include "log_form.h"
#include "text.h"
#include "utf8_check.h"

namespace {

constexpr unsigned kKeyColumns =
    1u << kDbUserCol | 1u << kIdCol | 1u << kLoginIdCol | 1u << kTerminalIdCol | 1u << kDomainCol;
// A power of two, well above the connections open at one time.
constexpr std::size_t kLastKeys = 1024;

} // namespace

// The thread may enter Work at once, so the members Work uses must be declared before `worker_`.
UsersCollector::UsersCollector() : lastKeys_(kLastKeys), worker_([this] { Work(); }) {}

UsersCollector::~UsersCollector()
{
    {
        // Set under the mutex, or the worker could test `stop_` just before the change, miss the
        // notification and sleep on, leaving join stuck.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void UsersCollector::WaitUntilIdle(std::unique_lock<std::mutex> &lock)
{
    changed_.wait(lock, [&] { return block_ == nullptr; });
    // The error stays set, so after a failed block later calls of Take, Finish and TakeRecordAtEnd
    // throw it again.
    if (error_)
        std::rethrow_exception(error_);
}

void UsersCollector::Take(const LineBlock &block)
{
    std::unique_lock lock(mutex_);
    WaitUntilIdle(lock);
    block_ = &block;
    // Swapped while the worker is idle and the lock held. GrowTree left `taken_` empty, so the
    // worker starts the new block with an empty list.
    fresh_.Swap(taken_);
    lock.unlock();
    changed_.notify_all();
    GrowTree();
}

// A failure is kept for Finish.
void UsersCollector::Release() noexcept
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return block_ == nullptr; });
}

UsersCollector::Finished UsersCollector::Finish(LetterCase letters, UsersTree &users)
{
    std::unique_lock lock(mutex_);
    WaitUntilIdle(lock);
    // No further Take will fetch the last block's keys, so they are added here.
    fresh_.Swap(taken_);
    GrowTree();
    if (!gridMode_) {
        // Comment lines are not kept, so their tree cannot be made again in another letter case;
        // tab-delimited keys are kept raw and can be.
        if (letters != LetterCase::Ascii && sawHigh_)
            return Finished::Unread;
        users = std::move(tree_);
        return Finished::Grown;
    }
    if (letters == LetterCase::Ascii || !highKey_) {
        users = std::move(treeSoFar_);
        return Finished::Grown;
    }
    users.Clear();
    keys_.ForEach([&](std::string_view key) {
        text::UpperCase(key, upper_, letters);
        users.AddLineToUsers(upper_);
    });
    return Finished::Remade;
}

void UsersCollector::GrowTree()
{
    taken_.ForEach([&](std::string_view key) {
        highKey_ = highKey_ || HasNonAscii(key);
        text::UpperCase(key, takenUpper_, LetterCase::Ascii);
        treeSoFar_.AddLineToUsers(takenUpper_);
    });
    taken_.Clear();
}

RecordAtEnd UsersCollector::TakeRecordAtEnd()
{
    std::unique_lock lock(mutex_);
    WaitUntilIdle(lock);
    return {std::move(kept_), set_};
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
        // An exception leaving the thread's function would end the program, so it is carried to
        // the waiting thread instead.
        try {
            Collect(block);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        // Both change under one lock, so whoever sees the worker idle also sees how the block
        // ended.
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
    const unsigned present = layout_.Present();
    // Each round takes the lowest set bit and clears it: 0b10100 gives column 2, then column 4.
    for (unsigned mask = present; mask != 0; mask &= mask - 1) {
        const int column = std::countr_zero(mask);
        columns_[column] = layout_.Column(column);
    }
    set_ |= present;
    // A line that sets none of the key's columns repeats the key before it.
    if ((present & kKeyColumns) == 0 || columns_[kDbUserCol].empty())
        return;
    BuildRawRecordUserKey(columns_, key_);
    std::string &last = LastKeyOf(columns_[kIdCol]);
    // Two IDs may share a slot, but the whole key is compared, so a clash costs only a lookup in
    // the set.
    if (last == key_)
        return;
    last = key_;
    if (keys_.Add(key_))
        fresh_.Push(key_);
}

std::string &UsersCollector::LastKeyOf(std::string_view id)
{
    std::size_t hash = 0;
    for (const char c : id)
        hash = hash * 31 + static_cast<unsigned char>(c);
    // The mask keeps the low 10 bits: "12" hashes to 49 * 31 + 50 = 1569 and lands in slot 545.
    return lastKeys_[hash & (kLastKeys - 1)];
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
        // A column not set in this block may still view its own kept text, which needs no copy.
        // The others view the block, and their views are moved to the copy below, since the block
        // may be gone by the next line read.
        if (columns_[column].data() != kept_[column].data())
            kept_[column].assign(columns_[column]);
        columns_[column] = kept_[column];
    }
}
