/*
 * Checks, with tables of paths, how a log's default output name is built and how a path is cut
 * into folder and name. Backslash, slash and colon all count as separators, and where they are
 * mixed the last one in the path decides. Each failure prints the path that caused it.
 */
#include "results/file_names.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(FileNames, DefaultOutputNameDropsOnlyTheLastExtensionOfTheName)
{
    struct Case {
        std::string_view log, expected;
    };
    // An extension starts at the last dot after the last separator: "trace.old.log" loses ".log"
    // only, the dot in "logs.d" stays, and ".hidden" is extension from its first character,
    // leaving just "_output.txt".
    const Case cases[] = {
        {"C:\\logs\\trace.old.log", "C:\\logs\\trace.old_output.txt"},
        {"C:\\logs\\trace", "C:\\logs\\trace_output.txt"},
        {"trace.", "trace_output.txt"},
        {"", "_output.txt"},
        {"trace.log", "trace_output.txt"},
        {"C:\\logs.d\\trace", "C:\\logs.d\\trace_output.txt"},
        {"C:trace.log", "C:trace_output.txt"},
        {"a.b:trace", "a.b:trace_output.txt"},
        {"/var/log.d/trace", "/var/log.d/trace_output.txt"},
        {"/var/log.d/trace.log", "/var/log.d/trace_output.txt"},
        {"logs.d/sub\\trace", "logs.d/sub\\trace_output.txt"},
        {"logs\\x.d/trace", "logs\\x.d/trace_output.txt"},
        {"/var/log/", "/var/log/_output.txt"},
        {"/var/log/.hidden", "/var/log/_output.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(file_names::DefaultOutputName(c.log), c.expected) << c.log;
}

TEST(FileNames, FolderPartEndsAtTheLastSeparator)
{
    struct Case {
        std::string_view path, folder, name;
    };
    const Case cases[] = {
        {"C:\\logs\\trace.log", "C:\\logs\\", "trace.log"},
        {"C:trace.log", "C:", "trace.log"},
        {"trace.log", "", "trace.log"},
        {"", "", ""},
        {"/var/log/trace", "/var/log/", "trace"},
        {"/var\\log/trace", "/var\\log/", "trace"},
        {"/var/log\\trace", "/var/log\\", "trace"},
        {"dir/", "dir/", ""},
        {"/", "/", ""},
    };
    for (const auto &c : cases) {
        // The folder keeps its closing separator, so folder and name joined give the path back:
        // "dir/" splits into "dir/" and "".
        EXPECT_EQ(file_names::FolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(file_names::NamePart(c.path), c.name) << c.path;
    }
}

} // namespace
