#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

class LogLines;

// The stretch of a log shown around one of its lines (the hit): which lines
// are held, and which one stands at the top of the screen as the user moves
// through the whole log. Only the held lines are read, so any place in a log
// of any size is a short read.
class LogContext {
public:
    // Lines held before and after the hit, and around the screen later on.
    static constexpr std::int64_t kAround = 200;

    // `rows`: the lines the screen has room for. The hit starts in the middle
    // of the screen, as far as the log allows.
    LogContext(std::int64_t lineCount, std::int64_t hit, std::int64_t rows);

    std::int64_t Hit() const { return hit_; }
    std::int64_t First() const { return first_; } // first line held
    std::int64_t Last() const { return last_; }   // last line held
    std::int64_t Top() const { return top_; }     // first line on screen
    std::int64_t Rows() const { return rows_; }

    // Each moves the screen within the whole log. Once it reaches an edge of
    // the held lines that is not the log's, the held lines are centred on it
    // again: First() and Last() change and the lines must be read anew.
    void SetRows(std::int64_t rows);
    void PageDown() { ScrollTo(top_ + rows_); }
    void PageUp() { ScrollTo(top_ - rows_); }
    void Home() { ScrollTo(0); }
    void End() { ScrollTo(count_); }
    // The user scrolled the screen to `top`.
    void ScrollTo(std::int64_t top);

    // A few hundred lines: small reads, so paging stays quick on a slow disk.
    static constexpr std::size_t kReadSize = std::size_t{256} << 10;

    // Calls take(line, text) for each held line in turn, the text without its
    // line end, reading the log from the first held line on in reads of
    // `readSize` bytes. Throws IoError(kLogFileChanged) when the file no
    // longer holds them.
    void ReadHeld(const LogLines &log,
                  const std::function<void(std::int64_t line, std::string_view text)> &take,
                  std::size_t readSize = kReadSize) const;

private:
    std::int64_t LastTop() const;
    void HoldAroundScreen();

    std::int64_t count_;
    std::int64_t hit_;
    std::int64_t rows_;
    std::int64_t first_;
    std::int64_t last_;
    std::int64_t top_ = 0;
};
