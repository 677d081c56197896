#include "log_input.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io_error.h"
#include "log_reader.h"

const char *const kStandardInputName = "(standard input)";

std::shared_ptr<const LogLines> ReadCommandInput(const std::string &name, int in)
{
    if (name == "-")
        return ReadLogStream(in, {});
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw IoError(SystemErrorText(errno));
    struct stat st {};
    const int error = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    try {
        if (error != 0)
            throw IoError(SystemErrorText(error));
        auto log = ReadLogStream(fd, {});
        ::close(fd);
        return log;
    } catch (...) {
        ::close(fd);
        throw;
    }
}
