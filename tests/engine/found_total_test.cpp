#include "pass/found_total.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "options_helpers.h"
#include "pass_harness.h"
#include "store/tab_delimited.h"

namespace {

struct LogCase {
    const char *Name;
    std::string Data;
};

// Logs whose every line "All" finds: blank and space-only lines, comment
// lines that might be taken as headers, a last line without its end, lone
// CRs, a Ctrl+Z before the end, the tab form's continuation lines.
const LogCase kLogs[] = {
    {"text", "select 1\r\n\r\n  \r\n-- c\r\n-- d\r\nupdate t\r\n-- e"},
    {"line feeds", "-- new connection USER=a(b/c) SPID=1,\nselect 1\n\n-- x\n"},
    {"lone CRs", "select 1\rselect 2\r\n-- c\r"},
    {"Ctrl+Z", "select 1\r\n-- c\r\n\x1a"
               "select 2\r\n"},
    {"tab form", "SQL\tEve\t1\t51\t03/15/99\t\tApp\tselect 1\r\n  and more\r\n\r\n"
                 "ACTIVE\tdbo\t2\t7\r\nSQL\t\t3\t8\tx"},
    {"empty", ""},
};

// The count of "All" without a look at any line is the count of the pass
// that looks at each, however the log is cut into blocks.
TEST(FoundTotal, EveryLineCountedAsThePassFindsIt)
{
    for (const LogCase &c : kLogs)
        for (const std::size_t readSize : {std::size_t{3}, std::size_t{1} << 20}) {
            const auto log = LogLines::FromText(c.Data, readSize);
            const bool grid = IsTabDelimited(log->FirstLineHead());
            const PassOptions options(Boxes("All NoStop"));
            ASSERT_TRUE(EveryLinePasses(options)) << c.Name;

            TraceRecord record;
            UsersTree users;
            FilteredLines filtered;
            FakeOutput output;
            FilterPass pass({log, grid, false, record, users, filtered}, options, output);
            pass.Run();

            TraceRecord again;
            FilteredLines counted;
            const std::atomic<bool> stop{false};
            EXPECT_EQ(CountFoundUnits({log, grid, false, again, users, counted}, options, stop),
                      pass.FoundCount())
                << c.Name << " read " << readSize;
            auto lines = log->ReadFrom(0);
            EXPECT_EQ(CountLines(*lines, stop), pass.FoundCount()) << c.Name;
        }
}

// Anything that narrows "All" or turns it round needs the lines.
TEST(FoundTotal, NarrowedOptionsAreNotEveryLine)
{
    const auto with = [](auto change) {
        PassOptions options(Boxes("All"));
        change(options);
        return EveryLinePasses(options);
    };
    EXPECT_FALSE(EveryLinePasses(PassOptions(Boxes("Select"))));
    EXPECT_FALSE(EveryLinePasses(PassOptions(Boxes("All Rev"))));
    EXPECT_FALSE(EveryLinePasses(PassOptions(Boxes("All Comments"))));
    EXPECT_FALSE(EveryLinePasses(PassOptions(Boxes("All Whole"))));
    EXPECT_FALSE(with([](PassOptions &o) { o.Filter.IncludeText = "X"; }));
    EXPECT_FALSE(with([](PassOptions &o) { o.Filter.ExcludeText = "X"; }));
    EXPECT_FALSE(with([](PassOptions &o) { o.Filter.DateText = "03"; }));
    EXPECT_FALSE(with([](PassOptions &o) { o.Filter.FromText = "08:00"; }));
    EXPECT_FALSE(with([](PassOptions &o) { o.Filter.ToText = "09:00"; }));
    EXPECT_FALSE(with([](PassOptions &o) { o.Filter.StartLine = 1; }));
    EXPECT_FALSE(with([](PassOptions &o) { o.Selection.emplace(); }));
    EXPECT_TRUE(EveryLinePasses(PassOptions(Boxes("All Regex NoStop"))));
}

} // namespace
