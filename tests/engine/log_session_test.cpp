#include "session/log_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "options_helpers.h"
#include "pass_harness.h"
#include "store/io_error.h"
#include "temp_dir.h"

namespace {

// Two connections of one user, each event setting every column the tree
// and the record read.
const std::string kTabLog =
    "SQL\tEve\t1\t51\t03/15/99\t\tApp\tselect 1\t\t\t\t\tCORP\teve\tWS1\r\n"
    "SQL\tEve\t2\t52\t03/15/99\t\tApp\tselect 2\t\t\t\t\tCORP\teve\tWS2\r\n";

class Session : public testing::Test {
protected:
    TempDir dir_;
    std::string path_ = dir_.File("trace.log");
    LogSession session_;
    int progressCalls_ = 0;
    bool sawUsers_ = false;

    void Write(const std::string &bytes, std::ios::openmode mode = std::ios::trunc)
    {
        std::ofstream out(path_, std::ios::binary | mode);
        out << bytes;
    }
    std::optional<UsersCollector::Finished> Import(bool readUsers, bool keepGoing = true)
    {
        return session_.Import(path_, {}, readUsers,
                               [&](std::uint64_t, const std::vector<UsersTree::User> *users) {
                                   ++progressCalls_;
                                   sawUsers_ = sawUsers_ || users != nullptr;
                                   return keepGoing;
                               });
    }
    // The rows of a pass over every line, carrying the session's state on.
    std::size_t PassAll(bool buildUsers)
    {
        FilteredLines filtered;
        FakeOutput output;
        FilterPass(session_.PassOver(filtered, buildUsers), PassOptions(Boxes("All")), output)
            .Run();
        return output.Grid.size();
    }
};

TEST_F(Session, ImportReadsTheUsersTreeAndTheRecordsEndForTheFirstPass)
{
    Write(kTabLog);
    EXPECT_EQ(Import(true), UsersCollector::Finished::Grown);
    EXPECT_TRUE(sawUsers_);
    EXPECT_TRUE(session_.FromFile());
    EXPECT_TRUE(session_.GridMode());
    FilteredLines filtered;
    EXPECT_NE(session_.PassOver(filtered, false).LogEnd, nullptr);
    ASSERT_TRUE(session_.TakeImportedUsers());
    EXPECT_EQ(NodesOf(session_.Users()), (Tree{{"EVE(CORP/EVE)", {"51", "52"}}}));
    // Handed over once: a later pass builds its own.
    EXPECT_FALSE(session_.TakeImportedUsers());
}

TEST_F(Session, ImportWithoutTheTreeLeavesItToThePass)
{
    Write(kTabLog);
    EXPECT_EQ(Import(false), std::nullopt);
    EXPECT_FALSE(sawUsers_);
    EXPECT_FALSE(session_.TakeImportedUsers());
    PassAll(true);
    EXPECT_EQ(NodesOf(session_.Users()), (Tree{{"EVE(CORP/EVE)", {"51", "52"}}}));
}

// A tree made over part of a log may name a user that a later line of the
// same event no longer names: a pass that builds the tree starts afresh.
TEST_F(Session, APassThatBuildsTheTreeBuildsItAnew)
{
    session_.Open(LogLines::FromText(kTabLog));
    session_.Users().AddLineToUsers("USER=GONE(X/Y) SPID=1,");
    PassAll(true);
    EXPECT_EQ(NodesOf(session_.Users()), (Tree{{"EVE(CORP/EVE)", {"51", "52"}}}));
}

// A failed or stopped import leaves the log in hand as it was.
TEST_F(Session, KeepsTheOldLogUntilTheNewOneIsReadWhole)
{
    Write(kTabLog);
    Import(true);
    ASSERT_TRUE(session_.TakeImportedUsers());
    const auto old = session_.Log();

    EXPECT_THROW(Import(true, false), OperationCancelled);
    path_ = dir_.File("missing.log");
    EXPECT_THROW(Import(true), CannotOpenLog);

    EXPECT_EQ(session_.Log(), old);
    EXPECT_EQ(session_.Lines().Count(), 2);
    EXPECT_FALSE(session_.Users().Empty());
}

// Nothing of one log's record, tree or times carries over to the next.
TEST_F(Session, ANewLogForgetsTheOldOnesState)
{
    session_.Open(LogLines::FromText(kTabLog));
    PassAll(true);
    session_.Times().Order = DateOrderVerdict{};
    ASSERT_FALSE(session_.Users().Empty());
    ASSERT_FALSE(session_.Record().RecordCols[1].empty());

    session_.Open(LogLines::FromText("select 1\r\n"));
    EXPECT_FALSE(session_.GridMode());
    EXPECT_FALSE(session_.FromFile());
    EXPECT_TRUE(session_.Users().Empty());
    EXPECT_TRUE(session_.Record().RecordCols[1].empty());
    EXPECT_FALSE(session_.Times().Order);
}

// What the import read of the log's end is no longer its end once the log
// has grown: the pass reads the new lines for the record and the tree.
TEST_F(Session, FollowingDropsWhatTheImportReadOfTheEnd)
{
    Write(kTabLog);
    Import(true);
    Write("SQL\tLee\t3\t53\t03/15/99\t\tApp\tselect 3\t\t\t\t\tCORP\tlee\tWS3\r\n", std::ios::app);
    EXPECT_EQ(session_.Follow().Change, LogGrowth::Appended);

    FilteredLines filtered;
    EXPECT_EQ(session_.PassOver(filtered, true).LogEnd, nullptr);
    EXPECT_FALSE(session_.TakeImportedUsers());
    EXPECT_EQ(PassAll(true), 3u);
    EXPECT_EQ(NodesOf(session_.Users()),
              (Tree{{"EVE(CORP/EVE)", {"51", "52"}}, {"LEE(CORP/LEE)", {"53"}}}));
}

// A side pass starts from a copy of the session's record and leaves it.
TEST_F(Session, APassAsideLeavesTheSessionsRecord)
{
    session_.Open(LogLines::FromText(kTabLog));
    PassAll(false);
    const TraceRecord before = session_.Record();
    session_.Open(LogLines::FromText(kTabLog));
    session_.Record() = before;

    SidePass aside = session_.Aside();
    aside.Record.RecordCols[1] = "OTHER";
    FilteredLines filtered;
    FakeOutput output;
    FilterPass(aside.Context(filtered), PassOptions(Boxes("All")), output).Run();
    EXPECT_EQ(output.Grid.size(), 2u);
    EXPECT_EQ(session_.Record().RecordCols, before.RecordCols);
}

} // namespace
