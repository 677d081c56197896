/*
 * Splits a path at its last separator by looking at the text alone, so the folder part and the
 * name part joined give the path back.
 */
#include "results/file_names.h"

namespace file_names {

namespace {

std::size_t NameStart(std::string_view path)
{
    const auto sep = path.find_last_of("\\/:");
    return sep == std::string_view::npos ? 0 : sep + 1;
}

} // namespace

std::string_view FolderPart(std::string_view path)
{
    return path.substr(0, NameStart(path));
}

std::string_view NamePart(std::string_view path)
{
    return path.substr(NameStart(path));
}

std::string DefaultOutputName(std::string_view logName)
{
    const auto dot = logName.find_last_of('.');
    // For "a.b/log" the dot at 1 lies before the name's start at 4, so nothing is cut off.
    const bool hasExtension = dot != std::string_view::npos && dot >= NameStart(logName);
    std::string name(hasExtension ? logName.substr(0, dot) : logName);
    name += "_output.txt";
    return name;
}

} // namespace file_names
