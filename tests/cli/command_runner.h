/*
 * Runs the filter command with temporary files as its standard streams, either inside this process
 * or as a child, and returns its status and both outputs. The input is written in full before the
 * start and the outputs are read after the end, so no pipe can fill up and stall either side.
 */
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "filter_command.h"

// What one run of the command left.
struct CommandRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// A temporary file, removed when closed, as a descriptor to read back.
class CapturedFile {
public:
    // The command reads the descriptor, past stdio's buffer: the contents must be flushed, and the
    // offset set back to the start, before Fd() is handed over.
    explicit CapturedFile(std::string_view contents = {}) : file_(std::tmpfile())
    {
        if (!file_ ||
            (!contents.empty() &&
             std::fwrite(contents.data(), 1, contents.size(), file_) != contents.size()) ||
            std::fflush(file_) != 0)
            throw std::runtime_error("cannot make a temporary file");
        std::rewind(file_);
    }
    ~CapturedFile() { std::fclose(file_); }
    CapturedFile(const CapturedFile &) = delete;
    CapturedFile &operator=(const CapturedFile &) = delete;

    int Fd() const { return fileno(file_); }
    // Starts with a seek because duplicated descriptors share one offset, which the child's
    // writing leaves at the end.
    std::string Contents() const
    {
        std::string out;
        char buffer[65536];
        ::lseek(Fd(), 0, SEEK_SET);
        for (ssize_t got; (got = ::read(Fd(), buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(got));
        return out;
    }

private:
    std::FILE *file_;
};

// The command run in this process, `input` on its standard input.
inline CommandRun RunCommand(const std::vector<std::string> &args, std::string_view input = {})
{
    CapturedFile in(input), out, err;
    CommandRun run;
    run.Status = RunFilterCommand(args, in.Fd(), out.Fd(), err.Fd());
    run.Out = out.Contents();
    run.Err = err.Contents();
    return run;
}

// The program itself, `program`, run as a shell would run it.
inline CommandRun RunProgram(const std::string &program, const std::vector<std::string> &args,
                             std::string_view input = {})
{
    CapturedFile in(input), out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.Fd(), 0);
    posix_spawn_file_actions_adddup2(&actions, out.Fd(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.Fd(), 2);
    // The pointers borrow from program and args, which outlive the call. posix_spawn does not
    // search PATH, so program must be a path.
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number rather than setting errno.
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    // A signal can interrupt the wait, which is then taken up again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    CommandRun run;
    // As in a shell, a child ended by signal 9 gives 128 + 9 = 137.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.Out = out.Contents();
    run.Err = err.Contents();
    return run;
}
