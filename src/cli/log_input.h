#pragma once

#include <memory>
#include <string>

#include "log_lines.h"

// The name the command gives standard input in its messages.
extern const char *const kStandardInputName;

// The whole log, from the named file or, for "-", from `in`. A name may be a
// file or a pipe (`<(zcat log.gz)`), nothing else. Throws IoError with the
// reason. The encoding is detected unless one is chosen.
std::shared_ptr<const LogLines> ReadCommandInput(const std::string &name, int in,
                                                 EncodingChoice encoding = {});
