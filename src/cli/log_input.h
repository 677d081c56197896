#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "line_block.h"

// The name the command gives standard input in its messages.
extern const char *const kStandardInputName;

// The log the command filters, read once from the front, block by block, as
// the pass asks for its lines: memory holds a block and the longest line
// whatever the log's size, and results are written while the rest of the
// log is still coming. A name may be a file or a pipe (`<(zcat log.gz)`),
// nothing else; "-" is the descriptor `in`, which stays open. A failed read
// throws IoError naming the log and the reason.
class CommandInput : public LineSource {
public:
    // Throws IoError with the reason when the named log cannot be opened.
    // `beforeWait` runs whenever the next read would have to wait for the
    // input (a pipe whose writer is slower): the output written so far can go
    // out meanwhile.
    CommandInput(const std::string &name, int in, std::function<void()> beforeWait = {});
    ~CommandInput() override;
    CommandInput(const CommandInput &) = delete;
    CommandInput &operator=(const CommandInput &) = delete;

    // Up to the first 20 bytes of the first line, which tell the log's form.
    // Reads the first block, which NextBlock then hands out first.
    std::string FirstLineHead();

    const LineBlock *NextBlock() override;

private:
    class NamedInput;

    int ownFd_ = -1;
    std::unique_ptr<ByteInput> input_;
    std::unique_ptr<BlockReader> blocks_;
    std::unique_ptr<LineSource> readAhead_;
    LineSource *lines_ = nullptr;
    // The first block, read for the head before the pass asks for it.
    bool started_ = false;
    bool firstPending_ = false;
    const LineBlock *first_ = nullptr;
    std::string head_;
};
