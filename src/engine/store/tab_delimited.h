#pragma once

#include <string_view>

// A log is tab-delimited when a tab stands among the first 20 characters of
// its first line; any other log, an empty one included, is a text trace log.
// Only the first line counts, so a stream can be told apart as it starts.
inline bool IsTabDelimited(std::string_view FirstLine)
{
    return FirstLine.substr(0, 20).find('\t') != std::string_view::npos;
}
