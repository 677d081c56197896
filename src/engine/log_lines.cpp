#include "log_lines.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kCtrlZ = 26;
constexpr char kCr = '\r';

} // namespace

LogLines::Builder::Builder(std::size_t capacity)
    : bytes_(new char[std::max<std::size_t>(capacity, 1)]), capacity_(std::max<std::size_t>(capacity, 1))
{
    // A guess at the line count saves most of the index's regrowth.
    ends_.reserve(capacity / 64 + 16);
}

std::span<char> LogLines::Builder::FreeSpace()
{
    if (size_ == capacity_) {
        const std::size_t grown = capacity_ + std::max<std::size_t>(capacity_ / 2, 1u << 20);
        std::unique_ptr<char[]> bigger(new char[grown]);
        std::memcpy(bigger.get(), bytes_.get(), size_);
        bytes_ = std::move(bigger);
        capacity_ = grown;
    }
    return {bytes_.get() + size_, capacity_ - size_};
}

bool LogLines::Builder::Commit(std::size_t count)
{
    char *const block = bytes_.get() + size_;
    bool more = true;
    if (const void *z = std::memchr(block, kCtrlZ, count)) {
        count = static_cast<std::size_t>(static_cast<const char *>(z) - block);
        more = false;
    }
    const char *p = block;
    const char *const end = block + count;
    while (const void *cr = std::memchr(p, kCr, static_cast<std::size_t>(end - p))) {
        const char *at = static_cast<const char *>(cr);
        ends_.push_back(static_cast<std::uint64_t>(at - bytes_.get()));
        p = at + 1;
    }
    size_ += count;
    return more;
}

std::shared_ptr<LogLines> LogLines::Builder::Finish()
{
    // Text after the last line end (beyond the LF that may belong to it) is
    // a last line without a line end.
    std::uint64_t tail = 0;
    if (!ends_.empty()) {
        tail = ends_.back() + 1;
        if (tail < size_ && bytes_[tail] == '\n')
            ++tail;
    }
    if (tail < size_)
        ends_.push_back(size_);
    if (ends_.capacity() - ends_.size() > ends_.size() / 4)
        ends_.shrink_to_fit();

    auto lines = std::make_shared<LogLines>();
    lines->bytes_ = std::move(bytes_);
    lines->size_ = size_;
    lines->ends_ = std::move(ends_);
    capacity_ = size_ = 0;
    return lines;
}

std::shared_ptr<LogLines> LogLines::FromText(std::string_view data)
{
    Builder builder(data.size());
    std::memcpy(builder.FreeSpace().data(), data.data(), data.size());
    builder.Commit(data.size());
    return builder.Finish();
}
