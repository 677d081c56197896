#pragma once

#include <span>
#include <string>

// Exit statuses, as grep's.
constexpr int kLinesFound = 0;
constexpr int kNoLinesFound = 1;
constexpr int kCommandFailed = 2;

// The whole command: parses `args` (those after the program's name), reads
// the log from the named file or, for "-", from `in`, runs the window's
// filter pass over it and writes the results to `out`. Errors go to `err`,
// naming the file and the reason. Returns the exit status.
int RunFilterCommand(std::span<const std::string> args, int in, int out, int err);
