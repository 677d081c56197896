/*
 * Builds users trees from key strings and compares the resulting nodes, as plain pairs of user
 * text and IDs, with what each case expects. Grid records first go through a key builder, so one
 * tree takes in both forms of line. The selection tests go the other way: from a chosen node they
 * ask whether a record's columns or a comment line belongs to it. Cases in a table get a fresh
 * tree but share the key or scratch buffer, so a result must not depend on what an earlier case
 * left there.
 */
#include "users/users_tree.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Tree = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Copies the nodes in the tree's own order, so a comparison also checks the order of users and of
// the IDs under each.
Tree Nodes(const UsersTree &tree)
{
    Tree out;
    for (const auto &user : tree.Users())
        out.emplace_back(user.Text, user.Ids);
    return out;
}

// Keys of one call add up in one tree; separate calls share nothing.
Tree Build(const std::vector<std::string> &keys)
{
    UsersTree tree;
    for (const auto &key : keys)
        tree.AddLineToUsers(key);
    return Nodes(tree);
}

TEST(UsersTree, KeysOfTheTextForm)
{
    struct Case {
        const char *name;
        std::vector<std::string> keys;
        Tree expected;
    };
    // The limit of 100 characters counts the ) itself: 99 blanks and a ) make exactly 100 and give
    // a user, while 100 blanks put the ) at place 101 and no user is added at all.
    const std::string spaces99(99, ' ');
    const std::string spaces100(100, ' ');
    // A user is added even when its ID cannot be used: ten characters, or no comma behind it,
    // leave the user with an empty list. "SPID=," is different, as it gives one ID that is the
    // empty text. A repeated ID, as 12 in the first case, is listed once.
    const Case cases[] = {
        {"one user, IDs in first-met order",
         {"-- NEW CONNECTION USER=JOE(D/L) SPID=12,", "-- NEW CONNECTION USER=JOE(D/L) SPID=15,",
          "-- ACTIVE CONNECTIONS USER=JOE(D/L) SPID=12,"},
         {{"JOE(D/L)", {"12", "15"}}}},
        {"users in first-met order, an ID under several users",
         {"USER=B) SPID=1,", "USER=A) SPID=1,", "USER=B) SPID=2,"},
         {{"B)", {"1", "2"}}, {"A)", {"1"}}}},
        {"no user marker", {"-- NEW CONNECTION SPID=1,", "USER A) SPID=1,"}, {}},
        {"no ) within 100 characters", {"USER=" + spaces100 + ") SPID=1,"}, {}},
        {") as the 100th character", {"USER=" + spaces99 + ") SPID=1,"}, {{spaces99 + ")", {"1"}}}},
        {"ID of 9 characters", {"USER=A) SPID=123456789,"}, {{"A)", {"123456789"}}}},
        {"ID of 10 characters", {"USER=A) SPID=1234567890,"}, {{"A)", {}}}},
        {"SPID= then , at once", {"USER=A) SPID=,"}, {{"A)", {""}}}},
        {"no , after the ID", {"USER=A) SPID=7"}, {{"A)", {}}}},
        {"SPID= before USER=", {"SPID=7, USER=A)"}, {{"A)", {"7"}}}},
        {"the first USER= and SPID= count", {"USER=A) USER=B) SPID=1, SPID=2,"}, {{"A)", {"1"}}}},
        {"texts compare byte for byte",
         {"USER=a) SPID=1,", "USER=A) SPID=1,"},
         {{"a)", {"1"}}, {"A)", {"1"}}}},
        {"user text is only )", {"USER=) SPID=3,"}, {{")", {"3"}}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Build(c.keys), c.expected) << c.name;
}

// Fills the upper-case columns alone and stores the values as given, without upper-casing them.
// Callers pass capitals where the case should not matter, and small letters where the matcher
// itself has to deal with them.
TraceRecord Record(const char *dbUser, const char *domain, const char *login, const char *terminal,
                   const char *id)
{
    TraceRecord record;
    record.RecordColsUpper[kDbUserCol] = dbUser;
    record.RecordColsUpper[kDomainCol] = domain;
    record.RecordColsUpper[kLoginIdCol] = login;
    record.RecordColsUpper[kTerminalIdCol] = terminal;
    record.RecordColsUpper[kIdCol] = id;
    return record;
}

// The columns of the record as a pass reads them from a line.
std::array<std::string_view, kGridColumns> Columns(const TraceRecord &record)
{
    // The views point into the record's strings, so the record must outlive them. A temporary
    // Record(...) passed within a call is fine, since it lives until the whole expression ends.
    std::array<std::string_view, kGridColumns> columns;
    for (int c = 0; c < kGridColumns; ++c)
        columns[c] = record.RecordColsUpper[c];
    return columns;
}

TEST(UsersTree, KeysOfTheGridForm)
{
    // Starts with text in the buffer to show that the builder overwrites it and does not append.
    std::string key = "previous content is replaced";
    BuildRecordUserKey(Columns(Record("JOE", "DOM", "LOG", "T1", "51")), key);
    EXPECT_EQ(key, "USER=JOE(DOM/LOG)SPID=51,");
    // With no Terminal Id the key stops after the domain. It has no ) of its own, so the tree
    // finds no end of the user text and adds nothing, as the first case below shows.
    BuildRecordUserKey(Columns(Record("JOE", "DOM", "LOG", "", "51")), key);
    EXPECT_EQ(key, "USER=JOE(DOM");

    struct Case {
        const char *name;
        std::vector<TraceRecord> records;
        Tree expected;
    };
    // The key for "J)OE" without a Terminal Id is "USER=J)OE(DOM". The ) inside the name ends the
    // user text early, which gives the user "J)" without an ID. An empty domain and login still
    // leave the "(/)" in place.
    const Case cases[] = {
        {"no Terminal Id, then one",
         {Record("JOE", "DOM", "LOG", "", "51"), Record("JOE", "DOM", "LOG", "T", "52")},
         {{"JOE(DOM/LOG)", {"52"}}}},
        {"empty ID", {Record("JOE", "DOM", "LOG", "T", "")}, {{"JOE(DOM/LOG)", {""}}}},
        {"a ) in DB User without Terminal Id",
         {Record("J)OE", "DOM", "LOG", "", "1")},
         {{"J)", {}}}},
        {"empty domain and login", {Record("JOE", "", "", "T", "7")}, {{"JOE(/)", {"7"}}}},
    };
    for (const auto &c : cases) {
        UsersTree tree;
        for (const auto &record : c.records) {
            BuildRecordUserKey(Columns(record), key);
            tree.AddLineToUsers(key);
        }
        EXPECT_EQ(Nodes(tree), c.expected) << c.name;
    }
}

// Telling a record's key from its columns agrees with building it: keys that
// differ in one piece, in length at either end, or only in where the pieces
// meet, and both forms of key.
TEST(UsersTree, KeyToldFromTheColumnsAsBuilt)
{
    // "JOE" with "DOM" and "JO" with "EDOM" hold the same letters in a row; just the place of the
    // ( tells them apart. A comparison that ran the pieces together without their separators would
    // take one for the other.
    const TraceRecord records[] = {
        Record("JOE", "DOM", "LOG", "T1", "51"), Record("JOE", "DOM", "LOG", "", "51"),
        Record("JOE", "DOM", "LOG", "T1", "5"),  Record("JO", "EDOM", "LOG", "T1", "51"),
        Record("JOE", "DOM", "LOG", "T2", "51"), Record("", "", "", "T", ""),
        Record("JOE", "DOM", "LOGX", "T", "51"), Record("JOE", "DOM", "", "", ""),
    };
    // Near misses of the first record's key: one byte too many, the last comma missing, and
    // another last digit in the ID. The empty key and the bare "USER=" end before the first column
    // begins.
    std::vector<std::string> keys = {"", "USER=", "USER=JOE(DOM/LOG)SPID=51,x",
                                     "USER=JOE(DOM/LOG)SPID=51", "USER=JOE(DOM/LOG)SPID=52,"};
    std::string key;
    // Collects the built keys before comparing, so each of the 8 records meets all 13 keys, its
    // own among them: 104 comparisons, each judged by plain string equality.
    for (const TraceRecord &record : records) {
        BuildRawRecordUserKey(Columns(record), key);
        keys.push_back(key);
    }
    // Columns no line has set yet are views without bytes.
    const std::array<std::string_view, kGridColumns> unset{};
    // A default string_view has a null data pointer and length zero, so the comparison must cope
    // with pieces that have no bytes. The second key is one byte longer than the right one and
    // must be refused.
    EXPECT_TRUE(RawRecordUserKeyIs(unset, "USER=("));
    EXPECT_FALSE(RawRecordUserKeyIs(unset, "USER=(X"));
    for (const TraceRecord &record : records) {
        BuildRawRecordUserKey(Columns(record), key);
        for (const std::string &other : keys)
            EXPECT_EQ(RawRecordUserKeyIs(Columns(record), other), other == key)
                << key << " / " << other;
    }
}

TEST(UsersTree, ClearEmptiesTheIndexesToo)
{
    // Adds the same user and ID again after Clear. Were a lookup to keep its old entries, B) could
    // lead to a node that is gone, or ID 2 could pass for already listed and be missing from the
    // result.
    UsersTree tree;
    tree.AddLineToUsers("USER=A) SPID=1,");
    tree.AddLineToUsers("USER=B) SPID=2,");
    tree.Clear();
    EXPECT_TRUE(tree.Empty());
    tree.AddLineToUsers("USER=B) SPID=2,");
    tree.AddLineToUsers("USER=B) SPID=3,");
    EXPECT_EQ(Nodes(tree), (Tree{{"B)", {"2", "3"}}}));
}

TEST(UsersSelection, ReadsTheNodeUpperCased)
{
    // For a user node the first text is the user; for a connection node the first is the ID and
    // the second the user it hangs under. The flag decides which way they are read.
    const UsersSelection user(TreeSelection{"joe(d/l)", "", false});
    EXPECT_EQ(user.SelectedUser(), "JOE(D/L)");
    EXPECT_EQ(user.SelectedSpid(), "");
    const UsersSelection connection(TreeSelection{"5a", "joe(d/l)", true});
    EXPECT_EQ(connection.SelectedUser(), "JOE(D/L)");
    EXPECT_EQ(connection.SelectedSpid(), "5A");
    const UsersSelection none;
    EXPECT_EQ(none.SelectedUser(), "");
}

TEST(UsersSelection, MatchesRecordsBySubstring)
{
    const UsersSelection joe(TreeSelection{"JOE(DOM/LOG)", "", false});
    const UsersSelection joe1(TreeSelection{"1", "JOE(DOM/LOG)", true});
    struct Case {
        // A reference, so the selections must be declared before the table and outlive it.
        const UsersSelection &selection;
        TraceRecord record;
        bool expected;
    };
    // The user text may lie anywhere in "DB User(domain/login)", so BIGJOE passes, but LOGX fails
    // because the ) must follow LOG directly. ID "1" is likewise found in 10, 21 and 31. The label
    // comes from the columns, not from the tree's key, so a record without a Terminal Id can still
    // match its user.
    const Case cases[] = {
        {joe, Record("JOE", "DOM", "LOG", "T", "5"), true},
        {joe, Record("JOE", "DOM", "LOG", "", ""), true},
        {joe, Record("BIGJOE", "DOM", "LOG", "T", "5"), true},
        {joe, Record("JOE", "DOM", "LOGX", "T", "5"), false},
        {joe, Record("BOB", "DOM", "LOG", "T", "5"), false},
        {joe1, Record("JOE", "DOM", "LOG", "T", "1"), true},
        {joe1, Record("JOE", "DOM", "LOG", "T", "10"), true},
        {joe1, Record("JOE", "DOM", "LOG", "T", "21"), true},
        {joe1, Record("JOE", "DOM", "LOG", "T", "31"), true},
        {joe1, Record("JOE", "DOM", "LOG", "T", "2"), false},
        {joe1, Record("JOE", "DOM", "LOG", "T", ""), false},
        {joe1, Record("BOB", "DOM", "LOG", "T", "1"), false},
    };
    std::string scratch;
    for (const auto &c : cases)
        EXPECT_EQ(c.selection.MatchesFields(Columns(c.record), scratch), c.expected)
            << c.selection.SelectedUser() << "/" << c.selection.SelectedSpid() << " against "
            << c.record.RecordColsUpper[kDbUserCol] << " ID " << c.record.RecordColsUpper[kIdCol];
}

// A UTF-8 log's tree shows its connections upper-cased beyond ASCII: such a
// connection selected finds the lines it was read from, in both forms.
TEST(UsersSelection, ConnectionsBeyondAsciiMatchByTheLogsLetters)
{
    // The literal is split because a hex escape takes in all hex digits that follow: "\xb85" would
    // be read as a single escape.
    const TreeSelection node{"\xd0\xb8"
                             "5",
                             "JOE(D/L)", true}; // "и5"
    const UsersSelection unicode(node, LetterCase::Unicode);
    // Upper-casing turns the bytes D0 B8 into D0 98, which an ASCII rule would leave alone.
    EXPECT_EQ(unicode.SelectedSpid(), "\xd0\x98"
                                      "5");
    std::string scratch;
    // The columns still hold small letters while the selection holds capitals, so a match shows
    // that the comparison itself bridges the case, beyond ASCII too.
    EXPECT_TRUE(unicode.MatchesFields(Columns(Record("joe", "d", "l", "T",
                                                     "\xd0\xb8"
                                                     "5")),
                                      scratch));
    EXPECT_FALSE(unicode.MatchesFields(Columns(Record("joe", "d", "l", "T",
                                                      "\xd0\xb8"
                                                      "6")),
                                       scratch));
    EXPECT_TRUE(unicode.MatchesCommentText("-- USER=joe(d/l) SPID=\xd0\xb8"
                                           "5,"));
    EXPECT_FALSE(unicode.MatchesCommentText("-- USER=joe(d/l) SPID=\xd0\xb8"
                                            "6,"));
    // Windows-1252 upper-cases ASCII alone.
    const UsersSelection ascii(TreeSelection{"\xe9"
                                             "5",
                                             "JOE(D/L)", true});
    // Byte E9 stays as it is in the selection. C9, its capital in Windows-1252, is therefore a
    // different letter here and does not match.
    EXPECT_TRUE(ascii.MatchesCommentText("-- USER=joe(d/l) SPID=\xe9"
                                         "5,"));
    EXPECT_FALSE(ascii.MatchesCommentText("-- USER=joe(d/l) SPID=\xc9"
                                          "5,"));
}

TEST(UsersSelection, MatchesCommentLinesByMarkers)
{
    const UsersSelection joe(TreeSelection{"JOE(D/L)", "", false});
    const UsersSelection joe1(TreeSelection{"1", "JOE(D/L)", true});
    const UsersSelection none;
    struct Case {
        const UsersSelection &selection;
        const char *line;
        bool expected;
    };
    // Here the markers anchor the start of each text: "USER=JOE" is not found in "USER=BIGJOE",
    // and "SPID=1" is found in SPID=15 and SPID=123 but not in SPID=21, unlike the grid's search
    // in the ID column. The end of the ID stays open, and the order of the two markers does not
    // matter. A selection without a user matches nothing, not even a bare "USER=".
    const Case cases[] = {
        {joe, "-- NEW CONNECTION USER=JOE(D/L) SPID=5,", true},
        {joe, "-- USER=JOE(D/L)", true},
        {joe, "-- USER=BIGJOE(D/L) SPID=5,", false},
        {joe, "-- JOE(D/L) SPID=5,", false},
        {joe1, "-- USER=JOE(D/L) SPID=1,", true},
        {joe1, "-- USER=JOE(D/L) SPID=15,", true},
        {joe1, "-- USER=JOE(D/L) SPID=123,", true},
        {joe1, "-- USER=JOE(D/L) SPID=21,", false},
        {joe1, "-- USER=JOE(D/L)", false},
        {joe1, "-- SPID=1, USER=JOE(D/L)", true},
        {none, "-- USER=JOE(D/L) SPID=1,", false},
        {none, "-- USER=", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.selection.MatchesCommentText(c.line), c.expected)
            << c.selection.SelectedUser() << "/" << c.selection.SelectedSpid() << " against "
            << c.line;
}

} // namespace
