#include "log_input.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io_error.h"
#include "log_reader.h"

const char *const kStandardInputName = "(standard input)";

namespace {

// Opening a device may change it (a tape rewinds), so only a file or a pipe
// is opened by name; the open descriptor is checked again, as the name may
// have been replaced meanwhile.
void CheckKind(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        throw IoError(SystemErrorText(EISDIR));
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
        throw IoError("not a file or a pipe");
}

} // namespace

std::shared_ptr<const LogLines> ReadCommandInput(const std::string &name, int in,
                                                 EncodingChoice encoding)
{
    if (name == "-")
        return ReadLogStream(in, {}, encoding);
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        throw IoError(SystemErrorText(errno));
    CheckKind(st);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw IoError(SystemErrorText(errno));
    try {
        if (::fstat(fd, &st) != 0)
            throw IoError(SystemErrorText(errno));
        CheckKind(st);
        auto log = ReadLogStream(fd, {}, encoding);
        ::close(fd);
        return log;
    } catch (...) {
        ::close(fd);
        throw;
    }
}
