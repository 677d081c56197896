#pragma once

#include <string>
#include <string_view>

// File names as the window handles them. A folder part runs up to and
// including the last "\", "/" or ":"; the name part follows it.
namespace file_names {

std::string_view FolderPart(std::string_view path);
std::string_view NamePart(std::string_view path);

// The name that a save proposes for a log: the log's name less its last
// extension, followed by "_output.txt". A "." in a folder name is no extension.
std::string DefaultOutputName(std::string_view logName);

} // namespace file_names
