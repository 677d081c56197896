#pragma once

#include <memory>
#include <string>

#include "log_lines.h"

// The name the command gives standard input in its messages.
extern const char *const kStandardInputName;

// The whole log, from the named file or, for "-", from `in`. Throws IoError
// with the system's reason. Anything but a folder is read to its end: a pipe
// or a FIFO (`<(zcat log.gz)`) as well as a file.
std::shared_ptr<const LogLines> ReadCommandInput(const std::string &name, int in);
