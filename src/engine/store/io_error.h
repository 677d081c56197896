#pragma once

#include <stdexcept>
#include <string>

// A failure of the file layer; its message is shown to the user as it stands.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A long operation given up because the window is closing: nothing to report.
class OperationCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "Operation cancelled"; }
};

// The text of the current errno, for an IoError.
std::string SystemErrorText(int error);
