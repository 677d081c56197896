// The text statements are grouped by: spellings that must give one group,
// spellings that must not, and the normalised text of each shape of T-SQL.
#include <gtest/gtest.h>

#include "summary/statement_normaliser.h"

namespace {

struct NormalCase {
    const char *Statement;
    const char *Normalised;
};

const NormalCase kNormalCases[] = {
    // Literals of every kind become one placeholder.
    {"select * from t where a = 'it''s' and b = N'x' and c = n''",
     "select * from t where a = ? and b = ? and c = ?"},
    {"select 12, 1.5, .5, 1e5, 2.5E-3, 0x1F, 0X", "select ?, ?, ?, ?, ?, ?, ?"},
    // A sign after an operator, a bracket or a keyword belongs to the number.
    {"select * from t where a=-5 and b in (-1, - 2) and c = x-1",
     "select * from t where a = ? and b in (?) and c = x - ?"},
    {"update t set q = q - -3 where id = -.5", "update t set q = q - ? where id = ?"},
    // IN lists collapse whatever their length; lists of names do not.
    {"select a from t where id in (1,2,3,4) or b not in ('x')",
     "select a from t where id in (?) or b not in (?)"},
    {"select a from t where id in (@a, @b)", "select a from t where id in (@a, @b)"},
    {"select a from t where id in (select id from u)",
     "select a from t where id in (select id from u)"},
    // VALUES rows of the same width are one row; a wider row stays.
    {"insert into t values (1,'a'),(2,'b'), (3, 'c')", "insert into t values (?, ?)"},
    {"insert into t values (1, 2), (3, 4, 5), (6, 7, 8)", "insert into t values (?, ?), (?, ?, ?)"},
    {"insert into t values (1, getdate()), (2, getdate())", "insert into t values (?, getdate ())"},
    // Comments go, nested ones too; one left open runs to the end.
    {"select a -- first\r\nfrom t /* b /* c */ d */ where x = 1 /* open",
     "select a from t where x = ?"},
    // Comment markers inside literals and names are text.
    {"select '-- no', [a--b] from t", "select ?, [a--b] from t"},
    // Trailing semicolons go; one inside stays.
    {"set nocount on; select 1 ; ;", "set nocount on; select ?"},
    // Case folds outside literals, in bracketed and quoted names too.
    {"SELECT [Order Details].Qty FROM \"Orders\" o",
     "select [order details].qty from \"orders\" o"},
    // Names keep digits and their marks; EXEC keeps its parameter names.
    {"exec dbo.p @level = 5, @Name='x'", "exec dbo.p @level = ?, @name = ?"},
    {"select * from #temp join ##shared s on s.c1 = #temp.c2",
     "select * from #temp join ##shared s on s.c1 = #temp.c2"},
    // Escapes inside names, and names left open are closed.
    {"select [a]]b], \"c\"\"d\" from [open", "select [a]]b], \"c\"\"d\" from [open]"},
    // Bytes beyond ASCII are kept as they are.
    {"SELECT Stra\xdf"
     "e FROM t WHERE x = 'M\xfc'",
     "select stra\xdf"
     "e from t where x = ?"},
    {"", ""},
    {"  -- only a comment", ""},
};

TEST(StatementNormaliser, GivesTheGroupText)
{
    for (const NormalCase &c : kNormalCases) {
        EXPECT_EQ(NormaliseStatement(c.Statement), c.Normalised) << c.Statement;
        // Normalising again changes nothing.
        EXPECT_EQ(NormaliseStatement(c.Normalised), c.Normalised) << c.Normalised;
    }
}

struct PairCase {
    const char *A;
    const char *B;
};

// Spellings of one statement: the same group.
const PairCase kSameGroup[] = {
    {"select * from t where id=5", "SELECT *\n  FROM t\tWHERE id = 42;"},
    {"select * from t where id = 5", "select * /* x */ from t where id = -5 -- note"},
    {"select count(*) from t", "select count ( * ) from t"},
    {"insert into t (a,b) values (1,2)", "insert into t ( a , b ) values (1, 2), (3, 4)"},
    {"select * from t where a in (1)", "select * from t where a in (1, 2, 3, 4, 5, 6, 7)"},
    {"select * from t where n = N'x'", "select * from t where n = 'y'"},
    {"select * from [Orders]", "select * from [orders]"},
    {"select a.b from t a", "select a . b from t a"},
    {"exec p @level = 5", "EXEC P @LEVEL=6"},
    {"select 1e5", "select 0x1F"},
};

// Statements that look alike but are not the same: separate groups.
const PairCase kOtherGroup[] = {
    {"select * from orders_2023", "select * from orders_2024"},
    {"select * from #temp", "select * from ##temp"},
    {"select * from t1", "select * from t2"},
    {"exec p @level = 5", "exec p @depth = 5"},
    {"select * from t where a = @a", "select * from t where a = 5"},
    {"select a from t", "select b from t"},
    {"select * from [a b]", "select * from [a  b]"},
    {"select x-1 from t", "select x, -1 from t"},
    {"insert into t values (1, 2)", "insert into t values (1, 2, 3)"},
    {"select 'a' + b", "select 'a', b"},
};

TEST(StatementNormaliser, GroupsSpellingsOfOneStatementOnly)
{
    for (const PairCase &c : kSameGroup)
        EXPECT_EQ(NormaliseStatement(c.A), NormaliseStatement(c.B)) << c.A << " | " << c.B;
    for (const PairCase &c : kOtherGroup)
        EXPECT_NE(NormaliseStatement(c.A), NormaliseStatement(c.B)) << c.A << " | " << c.B;
}

} // namespace
