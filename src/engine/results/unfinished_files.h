#pragma once

#include <string>

// New files that are not complete yet. If the program is ended by SIGTERM,
// SIGINT or SIGHUP while one exists, it is removed before the program ends,
// so an interrupted save leaves nothing behind. The handlers are installed
// only where those signals still have their default action.
namespace pending_files {

// Creates a new file from a mkstemp() pattern, which receives the name, and
// registers it. Returns the descriptor, or -1 with errno set.
int Create(std::string &pattern);

// Unregisters a file that has taken its final name.
void Release(const std::string &name);

// Removes the file and unregisters it.
void Remove(const std::string &name);

} // namespace pending_files
