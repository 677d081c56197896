#pragma once

#include <sys/stat.h>

// What tells that a file is still the one read: the same file, and, unless it
// was growing, the same size and time of change. An edit in place that keeps
// the size still changes the time.
struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    struct timespec Modified {};

    explicit FileIdentity(const struct stat &st)
        : Device(st.st_dev), Inode(st.st_ino), Size(st.st_size), Modified(st.st_mtim)
    {
    }
    bool SameFile(const struct stat &st) const { return st.st_dev == Device && st.st_ino == Inode; }
    // A file that was growing when read may have grown since: only the part
    // that was read must still be there.
    bool Matches(const struct stat &st, bool growing = false) const
    {
        if (!SameFile(st))
            return false;
        if (growing)
            return st.st_size >= Size;
        return st.st_size == Size && st.st_mtim.tv_sec == Modified.tv_sec &&
               st.st_mtim.tv_nsec == Modified.tv_nsec;
    }
};
