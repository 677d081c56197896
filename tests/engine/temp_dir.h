/*
 * Gives engine tests a scratch folder on disk and whole-file helpers for bytes. A TempDir creates
 * its folder on construction and deletes the tree on destruction, so paths taken from it hold only
 * during its lifetime. Text passes through the helpers in binary mode, keeping line ends and NULs
 * as they are.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "engine-test-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer ending in NUL.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = name.data();
    }
    ~TempDir()
    {
        // Passing an error code keeps these calls from throwing out of the destructor. Permissions
        // are widened before the increment, which is what descends into a folder, so one left
        // unreadable can still be entered.
        std::error_code ignored;
        // Make everything removable again, whatever a test did to the modes.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }

    // Bare names of the direct children, in unspecified order; sort before comparing.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::string &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

inline std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
