#include "users/users_collector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "options_helpers.h"
#include "pass_harness.h"
#include "store/tab_delimited.h"
#include "text/letter_case.h"

namespace {

struct Collected {
    bool Built = false;
    UsersCollector::Finished How = UsersCollector::Finished::Unread;
    Tree Users;
    // TreeSoFar after each block.
    std::vector<Tree> Growing;
    RecordAtEnd End;
    LetterCase Letters = LetterCase::Ascii;
};

Collected Collect(const std::vector<std::string> &lines, std::size_t readSize)
{
    std::string data;
    for (const auto &line : lines)
        data += line + "\r\n";
    struct Watcher : BlockObserver {
        UsersCollector Collector;
        std::vector<Tree> Growing;
        void Take(const LineBlock &block) override
        {
            Collector.Take(block);
            Growing.push_back(NodesOf(Collector.TreeSoFar()));
        }
        void Release() noexcept override { Collector.Release(); }
    } watcher;
    UsersCollector &collector = watcher.Collector;
    const auto log = LogLines::FromText(data, readSize, {}, &watcher);
    UsersTree users;
    Collected out;
    out.How = collector.Finish(log->Letters(), users);
    out.Built = out.How != UsersCollector::Finished::Unread;
    out.Growing = std::move(watcher.Growing);
    out.Users = NodesOf(users);
    out.End = collector.TakeRecordAtEnd();
    out.Letters = log->Letters();
    return out;
}

// The tree a pass builds, with no option set, as the window's import did.
Tree BuiltByPass(const std::vector<std::string> &lines)
{
    PassSetup setup;
    setup.Lines = lines;
    setup.Grid = !lines.empty() && IsTabDelimited(lines.front());
    setup.BuildUsers = true;
    return RunPass(setup).Users;
}

// A statement of connection 5 that sets every column, long enough for the
// split's 64-byte steps.
std::string Event(std::string_view user, std::string_view domain, std::string_view login,
                  std::string_view terminal, std::string_view id = "1")
{
    return "SQL\t" + std::string(user) +
           "\t1\t5\t03/15/99\t\tApp\tselect * from orders where id = " + std::string(id) +
           "\t\t\t\t\t" + std::string(domain) + "\t" + std::string(login) + "\t" +
           std::string(terminal);
}

struct Case {
    const char *Name;
    std::vector<std::string> Lines;
};

const Case kCases[] = {
    {"TextForm",
     {"-- 03/15/99 08:00:00 New connection user=Eve(corp) SPID=51, app",
      "select * from t where x = 'USER=NOBODY) SPID=1,'",
      "-- 03/15/99 08:00:01 Disconnection USER=GONE(CORP) SPID=52,",
      "-- 03/15/99 08:00:02 ACTIVE CONNECTIONS USER=EVE(CORP) SPID=53,",
      "-- 03/15/99 08:00:03 Filter started USER=dbo(sales) SPID=9,",
      "  -- 03/15/99 08:00:04 new connection user=eve(CORP) spid=51, trimmed first",
      "-- no marker here, new connection", "update t set a = 1"}},
    // Columns carry over from line to line, across blocks too; the key
    // names a connection only with a "Terminal Id".
    {"GridForm",
     {"START\tguest\t1\t61\t03/15/99\t\tOrder Entry\t\t\t\t\t\tPRESALES\tkiosk\tWS182",
      "ACTIVE\tEve\t2\t1\t03/15/99\t\tScheduler\t\t\t\t\t\tCORP\teve\tWS18", "SQL\t\t3\t51",
      "SQL\tEVE\t4\t52\t03/15/99\t\tScheduler\tselect 1",
      "ACTIVE\tdbo\t5\t7\t03/15/99\t\tConsole\t\t\t\t\t\tSALES\tmax\t", "SQL\tdbo\t6\t8",
      "ACTIVE\tguest\t7\t61\t03/15/99\t\tOrder Entry\t\t\t\t\t\tpresales\tKIOSK\tws1", "",
      "DISCONNECT\tlee\t8\t9"}},
    // A connection's user changes and changes back; IDs 5 and 9075 share
    // a slot of the last keys; lines without the key's columns between.
    {"GridFormConnectionsChangeUser",
     {"SQL\teve\t1\t5\t03/15/99\t\tApp\tselect 1\t\t\t\t\tCORP\teve\tWS1", "  from t",
      "SQL\tbob\t2\t9075\t03/15/99\t\tApp\tselect 2\t\t\t\t\tCORP\tbob\tWS2",
      "SQL\tbob\t3\t5\t03/15/99\t\tApp\tselect 3\t\t\t\t\tCORP\tbob\tWS2", "where x = 1",
      "SQL\teve\t4\t5\t03/15/99\t\tApp\tselect 4\t\t\t\t\tCORP\teve\tWS1", "SQL\teve\t5\t9075",
      "SQL\tbob\t6\t9075\t03/15/99\t\tApp\tselect 6\t\t\t\t\tCORP\tbob\tWS2",
      "SQL\teve\t7\t5\t03/15/99\t\tApp\tselect 4\t\t\t\t\tCORP\tEVE\tWS1"}},
    // A connection's records alike but for one piece of the key, of the same
    // length (Domain, Login ID; DB User), or an empty Terminal Id; then alike
    // but for a field outside the key, then as the first again.
    {"GridFormKeyChangesInOnePiece",
     {Event("eve", "CORP", "eve", "WS1"), Event("eve", "DEVS", "eve", "WS1"),
      Event("eve", "DEVS", "bob", "WS1"), Event("eve", "DEVS", "bob", ""),
      Event("eve", "DEVS", "bob", "WS1"), Event("bob", "DEVS", "bob", "WS1"),
      Event("bob", "DEVS", "bob", "WS1", "2"), "SQL\tbob\t1\t6", "SQL\tbob\t1\t5",
      Event("eve", "CORP", "eve", "WS1")}},
    // Lines that stop at "Command": the columns after it are never set.
    {"GridFormShortLines",
     {"SQL\teve\t1\t5\t03/15/99\t\tApp\tselect 1", "  from t", "RPC\tbob\t2\t6"}},
    // UTF-8, known only at the end: the keys are upper-cased by it.
    {"GridFormUtf8",
     {"ACTIVE\tиванов\t1\t5\t03/15/99\t\tApp\t\t\t\t\t\tОТДЕЛ\tivanov\tWS1",
      "ACTIVE\tИВАНОВ\t2\t5\t03/15/99\t\tApp\t\t\t\t\t\tотдел\tIVANOV\tWS2",
      "ACTIVE\tИванов\t3\t6\t03/15/99\t\tApp\t\t\t\t\t\tОтдел\tivanov\tWS3"}},
    // Windows-1252: only a to z change case.
    {"TextFormWindows1252",
     {"-- 03/15/99 new connection user=J\xe9r\xf4me(corp) SPID=5,",
      "-- 03/15/99 new connection USER=J\xc9R\xd4ME(CORP) SPID=6,"}},
    // UTF-8 beyond ASCII in lines that feed nothing.
    {"TextFormUtf8ElsewhereOnly",
     {"-- 03/15/99 new connection user=eve(corp) SPID=5,", "select 'привет'", "-- комментарий"}},
    {"Empty", {}},
};

class UsersCollectorCases : public ::testing::TestWithParam<Case> {};

TEST_P(UsersCollectorCases, BuildsTheTreeAPassBuilds)
{
    const Tree expected = BuiltByPass(GetParam().Lines);
    for (const std::size_t readSize : {std::size_t{16}, std::size_t{100}, BlockReader::kReadSize}) {
        const Collected collected = Collect(GetParam().Lines, readSize);
        EXPECT_TRUE(collected.Built) << readSize;
        EXPECT_EQ(collected.Users, expected) << readSize;
    }
}

// The record's end, as the import works it out, is the one a pass through
// the whole log leaves, whatever the record held before; a pass that can find
// nothing takes it and reads no line.
TEST_P(UsersCollectorCases, LeavesTheRecordAPassLeaves)
{
    PassSetup setup;
    setup.Lines = GetParam().Lines;
    setup.Grid = !setup.Lines.empty() && IsTabDelimited(setup.Lines.front());
    setup.Options = Boxes("NoStop");
    setup.Record.fill("before");
    const PassResult byPass = RunPass(setup);
    for (const std::size_t readSize : {std::size_t{16}, BlockReader::kReadSize}) {
        SCOPED_TRACE(readSize);
        Collected collected = Collect(setup.Lines, readSize);
        if (!setup.Grid) {
            EXPECT_EQ(collected.End.Set, 0u);
        }
        TraceRecord record = RecordOf(setup.Record);
        collected.End.ApplyTo(record, collected.Letters);
        EXPECT_EQ(record.RecordCols, byPass.Record);
        for (int c = 0; c < kGridColumns; ++c)
            EXPECT_EQ(record.RecordColsUpper[c],
                      text::UpperCase(record.RecordCols[c], collected.Letters));

        setup.LogEnd = std::move(collected.End);
        int pauses = 0;
        const PassResult taken = RunCountingPauses(setup, pauses);
        EXPECT_EQ(pauses, 0);
        EXPECT_EQ(taken.Record, byPass.Record);
        EXPECT_EQ(taken.Found, 0);
        setup.LogEnd.reset();
    }
}

// True when `later` keeps every user and connection of `earlier`, in the same
// order, and only adds to them.
bool GrewFrom(const Tree &earlier, const Tree &later)
{
    if (earlier.size() > later.size())
        return false;
    for (std::size_t u = 0; u < earlier.size(); ++u) {
        const auto &[text, ids] = earlier[u];
        if (text != later[u].first || ids.size() > later[u].second.size() ||
            !std::equal(ids.begin(), ids.end(), later[u].second.begin()))
            return false;
    }
    return true;
}

// The tree read while the log is read only grows, block by block, into the
// one Finish gives, unless Finish says it had to remake it: the window shows
// it as it grows.
TEST_P(UsersCollectorCases, TreeSoFarGrowsIntoTheFinishedOne)
{
    for (const std::size_t readSize : {std::size_t{16}, std::size_t{100}, BlockReader::kReadSize}) {
        SCOPED_TRACE(readSize);
        const Collected collected = Collect(GetParam().Lines, readSize);
        Tree before;
        for (const Tree &now : collected.Growing) {
            EXPECT_TRUE(GrewFrom(before, now));
            before = now;
        }
        if (collected.How == UsersCollector::Finished::Grown) {
            EXPECT_TRUE(GrewFrom(before, collected.Users));
        }
        const bool remade = std::string_view(GetParam().Name) == "GridFormUtf8";
        EXPECT_EQ(collected.How == UsersCollector::Finished::Remade, remade);
        // Small reads cut these logs in many blocks: the tree shows early.
        if (!remade && !collected.Users.empty() && readSize == 16) {
            EXPECT_FALSE(before.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, UsersCollectorCases, ::testing::ValuesIn(kCases),
                         [](const auto &param) { return std::string(param.param.Name); });

// A UTF-8 text log is told only at its end; a line upper-cased as ASCII
// meanwhile would name another user, so the pass has to build the tree.
TEST(UsersCollector, LeavesAUtf8TextTreeToThePass)
{
    const Collected collected =
        Collect({"-- 03/15/99 new connection user=иванов(corp) SPID=5,"}, BlockReader::kReadSize);
    EXPECT_FALSE(collected.Built);
    EXPECT_TRUE(collected.Users.empty());
}

// Dropped mid-import, as when the read fails or is stopped.
TEST(UsersCollector, CanBeDroppedWithABlockUnderWay)
{
    std::string data;
    for (int i = 0; i < 2000; ++i)
        data += "ACTIVE\tu" + std::to_string(i) + "\t1\t5\t\t\tApp\t\t\t\t\t\tD\tL\tT\r\n";
    const auto log = LogLines::FromText(data, 64);
    auto lines = log->ReadFrom(0);
    UsersCollector collector;
    for (int blocks = 0; blocks < 3; ++blocks)
        collector.Take(*lines->NextBlock());
}

} // namespace
