// Writes a synthetic trace log for benchmarks, tests and the screenshot, in
// either form, 8-bit text with CR LF line ends:
//
//   text  a script: "-- " comment lines carry the time, the event and the
//         connection, the statements follow, often closed by "go":
//           -- 03/15/99 10:23:45.123 New Connection (ID=7, SPID=12,
//              USER=jsmith(CORP/jsmith), APP='Order Entry', HOST='WS042'(1a4))
//   tab   one event a line, fields split by tabs: 0 type, 1 DB user,
//         2 trace connection, 3 SPID, 4 start, 5 end, 6 application,
//         7 command, 8 duration, 9 CPU, 10 reads, 11 writes, 12 domain,
//         13 login, 14 host.
//
// The same options and seed always give the same bytes, on any machine: the
// program uses its own random numbers, not the standard library's
// distributions, whose results differ between library versions.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Simulates users who connect, run SQL and disconnect, and appends each event to a memory buffer
// that is written out in blocks of about a megabyte. main turns the command line into Options, and
// Generator draws its users and a pool of statements first, then adds events until the size is
// reached. Connection IDs move between a free list and a list of open connections. One Random
// object, shared by reference, makes the random choices, so adding, dropping or moving a draw
// changes the bytes that a seed gives. With --groups, statements come from templates whose uses
// are counted, and the counts are written after the log is closed.
constexpr std::string_view kUsage =
    "usage: gen_trace_log [options] -o FILE|-\n"
    "  --form text|tab        which form of log (text)\n"
    "  --size N[K|M|G]        stop after the event that reaches N bytes (10M)\n"
    "  --seed N               same seed and options, same bytes (1)\n"
    "  --users N              distinct users (24)\n"
    "  --spids N              distinct connection IDs; 1, 10 and 21 always among them (60)\n"
    "  --mix KIND=W,...       weights of statement kinds: select insert update delete\n"
    "                         create drop exec grant revoke kill set other\n"
    "  --multiline-share F    share of statements broken over several lines (0.15)\n"
    "  --comment-share F      share of statements after a plain comment line; in the\n"
    "                         tab form, commands that begin with \"-- \" (0.02)\n"
    "  --groups FILE          statements from templates, with fresh literals and varied\n"
    "                         spelling; FILE gets the groups a summary must find, a\n"
    "                         line of count, tab and normalised text each, most first\n"
    "  --slow-log FILE        with --groups: the same statements as a MySQL slow-query\n"
    "                         log\n"
    "  --distinct N           statements of N texts that differ with their literals set\n"
    "                         aside, taken in turn: a log of N statements or more holds\n"
    "                         N groups for a summary\n";

// The values index kKindNames and Options::mix, so all three must keep the same order; MakePool
// casts a plain index back to a Kind.
enum Kind { Select, Insert, Update, Delete, Create, Drop, Exec, Grant, Revoke, Kill, Set, Other };
constexpr std::string_view kKindNames[] = {"select", "insert", "update", "delete",
                                           "create", "drop",   "exec",   "grant",
                                           "revoke", "kill",   "set",    "other"};
constexpr int kKindCount = std::size(kKindNames);

// The defaults are repeated in the usage text in brackets, so a change here needs one there too.
// An empty groupsFile or slowLogFile, or a distinct of 0, means that the option is off.
struct Options {
    bool tabForm = false;
    std::uint64_t size = 10 << 20;
    std::uint64_t seed = 1;
    int users = 24;
    int spids = 60;
    // In the order of Kind. These weights happen to add up to 100 and so read as percentages, but
    // MakePool divides by no fixed total: it scales its draw by the real sum.
    double mix[kKindCount] = {40, 12, 12, 5, 2, 2, 12, 1, 1, 1, 6, 6};
    double multilineShare = 0.15;
    double commentShare = 0.02;
    std::string groupsFile;
    std::string slowLogFile;
    std::uint64_t distinct = 0;
    std::string output;
};

// xoshiro256**, seeded through splitmix64: fast, and its sequence is fixed.
class Random {
public:
    // Each state word is a scrambled copy of a different counter value. The scrambling maps
    // different inputs to different outputs, so at most one of the four words can be 0. That
    // matters because an all-zero state would give zeros for good; a seed of 0 therefore works
    // like any other.
    explicit Random(std::uint64_t seed)
    {
        for (auto &word : state_) {
            seed += 0x9E3779B97F4A7C15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            word = z ^ (z >> 31);
        }
    }
    std::uint64_t Next()
    {
        // The result and t are both taken from the old state, before the lines below change it.
        // The order of those lines is part of the algorithm: another order gives another sequence.
        const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = Rotl(state_[3], 45);
        return result;
    }
    // In [0, n).
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>((Next() >> 32) * n >> 32); }
    // In [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Since Unit() is at least 0 and below 1, a share of 0 is never met and a share of 1 always
    // is. Each call uses up one draw, whatever the share.
    bool Chance(double share) { return Unit() < share; }
    template <typename T, std::size_t N> const T &Pick(const T (&items)[N])
    {
        return items[Below(N)];
    }

private:
    // k must lie between 1 and 63: with 0 the right shift would be by 64, which is undefined for a
    // 64-bit value.
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t state_[4];
};

// Names with an owner prefix and with # or ## are included beside plain ones. DistinctStatement
// adds "_" and a number to these names, so they must stay unquoted.
constexpr std::string_view kTables[] = {
    "customers",  "orders",   "order_items",     "products",  "employees",
    "invoices",   "accounts", "ledger",          "titles",    "authors",
    "publishers", "sales",    "stores",          "suppliers", "shipments",
    "stock",      "prices",   "dbo.audit_trail", "#work",     "##shared_tmp"};
constexpr std::string_view kColumns[] = {"id",      "name",    "qty",     "price",    "status",
                                         "created", "updated", "cust_id", "order_id", "amount",
                                         "descr",   "region",  "code",    "flag"};
constexpr std::string_view kDatabases[] = {"master",  "tempdb", "sales", "hr",
                                           "finance", "pubs",   "stock"};
constexpr std::string_view kProcs[] = {"sp_who",
                                       "sp_who2",
                                       "sp_lock",
                                       "sp_helpdb",
                                       "sp_help",
                                       "sp_spaceused",
                                       "sp_cursorfetch",
                                       "sp_prepare",
                                       "sp_execute",
                                       "dbo.usp_get_order",
                                       "dbo.usp_post_invoice",
                                       "dbo.usp_month_end",
                                       "dbo.usp_price_check",
                                       "sp_addlogin"};
// The empty name at the end gives APP='' in the text form and an empty field in the tab form.
constexpr std::string_view kApps[] = {"ISQL/w",
                                      "Order Entry",
                                      "Payroll 2.1",
                                      "ReportWriter 4.0",
                                      "Stock Control",
                                      "ODBC Client",
                                      "Batch Loader",
                                      "DBA Console",
                                      "Query Tool",
                                      "Scheduler - Job Step",
                                      ""};
// Words with bytes above 127, so that the code page is exercised.
constexpr std::string_view kWords[] = {"alpha",   "north",   "cash",    "open",
                                       "pending", "blue",    "steel",   "M\xfcller",
                                       "Jos\xe9", "caf\xe9", "\x80uro", "\x93quoted\x94"};
constexpr std::string_view kNotes[] = {"-- begin month end run", "-- retry after deadlock",
                                       "-- nightly load", "-- checkpoint",
                                       "-- ----------------------------------------"};
// Lines of no kind, some of them look-alikes of a kind.
constexpr std::string_view kOthers[] = {
    "BEGIN TRAN",        "COMMIT TRAN",  "ROLLBACK TRAN",
    "DECLARE @n int",    "PRINT 'done'", "SETUSER 'guest'",
    "SELECTED_ROWS = 0", "select",       "WAITFOR DELAY '00:00:01'",
    "EXECUTE sp_who"};
constexpr std::string_view kSets[] = {
    "SET NOCOUNT ON",    "SET ROWCOUNT 100",   "SET TEXTSIZE 64512",
    "SET ANSI_NULLS ON", "SET DATEFORMAT mdy", "SET TRANSACTION ISOLATION LEVEL READ COMMITTED"};

std::string Number(std::uint64_t n)
{
    return std::to_string(n);
}

// A statement as pieces: each boundary is a place where it may be broken
// onto a new line.
class StatementMaker {
public:
    explicit StatementMaker(Random &random) : r_(random) {}

    // Returns the statement in one to four pieces, without line ends; MakePool joins them with
    // blanks or line breaks. Kinds that come back as a single piece, such as Drop or Kill, can
    // never be broken over lines.
    std::vector<std::string> Make(Kind kind)
    {
        // Drawn for every kind, even those that name no table. Moving it into the cases that use
        // it would shift all later draws and change the output of every seed.
        const std::string table(r_.Pick(kTables));
        switch (kind) {
        case Select:
            if (r_.Chance(0.5))
                return {"SELECT * FROM " + table, "WHERE " + Where()};
            return {"SELECT " + Column() + ", " + Column(), "FROM " + table, "WHERE " + Where(),
                    "ORDER BY " + Column()};
        case Insert:
            return {"INSERT INTO " + table + " (" + Column() + ", " + Column() + ")",
                    "VALUES (" + Value() + ", " + Value() + ")"};
        case Update:
            return {"UPDATE " + table, "SET " + Column() + " = " + Value(), "WHERE " + Where()};
        case Delete:
            return {"DELETE FROM " + table, "WHERE " + Where()};
        case Create:
            return {"CREATE TABLE #tmp" + Number(r_.Below(999)) + " (id int NOT NULL,",
                    "name varchar(30) NULL)"};
        case Drop:
            return {"DROP TABLE #tmp" + Number(r_.Below(999))};
        case Exec:
            return {"EXEC " + std::string(r_.Pick(kProcs)) + " " + Value()};
        case Grant:
            return {"GRANT SELECT ON " + table, "TO public"};
        case Revoke:
            return {"REVOKE DELETE ON " + table, "FROM guest"};
        case Kill:
            return {"KILL " + Number(1 + r_.Below(250))};
        case Set:
            return {std::string(r_.Pick(kSets))};
        case Other:
            return {std::string(r_.Pick(kOthers))};
        }
        return {};
    }

private:
    std::string Column() { return std::string(r_.Pick(kColumns)); }
    // Six times in ten a number from 1 to 99999, otherwise a quoted word from kWords.
    std::string Value()
    {
        if (r_.Chance(0.6))
            return Number(1 + r_.Below(99999));
        return "'" + std::string(r_.Pick(kWords)) + "'";
    }
    std::string Where()
    {
        std::string where = Column() + " = " + Value();
        if (r_.Chance(0.4))
            where += " AND " + Column() + " > " + Value();
        return where;
    }

    Random &r_;
};

// Changes ASCII letters only and does not ask the locale, so bytes above 127 stay as they are and
// the result is the same on each machine.
std::string LowerCase(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Statements are drawn from a pool made once: the log is then written at
// the speed of copying.
std::vector<std::string> MakePool(Random &random, const Options &options, std::string_view lineEnd)
{
    double total = 0;
    for (double w : options.mix)
        total += w;
    StatementMaker maker(random);
    std::vector<std::string> pool(16384);
    for (std::string &text : pool) {
        double pick = random.Unit() * total;
        int kind = 0;
        // Walks along the weights until the draw is used up. With the default mix, a pick of 45
        // loses 40 for select and leaves 5, then loses 12 for insert and falls below 0, so it is
        // an insert. The bound on kind gives the last one whatever rounding leaves over and keeps
        // the index inside the mix.
        while (kind < kKindCount - 1 && (pick -= options.mix[kind]) >= 0)
            ++kind;
        std::vector<std::string> pieces = maker.Make(static_cast<Kind>(kind));
        // Decided once for the whole statement, so it is broken at all of its boundaries or at
        // none. A statement of one piece makes no draw here.
        const bool multiline = pieces.size() > 1 && random.Chance(options.multilineShare);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                text += multiline ? std::string(lineEnd) + (random.Chance(0.5) ? "    " : "") : " ";
            text += pieces[i];
        }
        // One text in ten goes to lower case as a whole, words inside its string literals
        // included.
        if (random.Chance(0.1))
            text = LowerCase(text);
    }
    return pool;
}

// Statements written as the summary groups them, with markers for what
// varies: {n} a number, {s} a string, {in} the list of an IN, {row2} and
// {row3} the rows of a VALUES. Each statement drawn from one is spelt anew:
// fresh literals, letter case, blanks, line breaks, comments and a ";".
constexpr std::string_view kTemplates[] = {
    "select * from orders where id = {n}",
    "select id, name from customers where name = {s}",
    "select count (*) from order_items where order_id in {in}",
    "select o.id, c.name from orders o join customers c on c.id = o.cust_id where o.amount > {n}",
    "select top {n} * from [order details] where qty >= {n} order by id desc",
    "select * from orders_2023 where created between {s} and {s}",
    "select * from orders_2024 where created between {s} and {s}",
    "select * from #work where flag = {n}",
    "select * from ##shared_tmp where code <> {s}",
    "insert into orders (id, cust_id, amount) values {row3}",
    "insert into ledger (code, amount) values {row2}",
    "insert into \"audit trail\" (who, what) values ({s}, {s})",
    "update orders set status = {s} where id = {n}",
    "update stock set qty = qty - {n} where code = {s}",
    "update prices set price = price * {n} where region = {s}",
    "delete from shipments where id = {n}",
    "delete from sessions where created < {s}",
    "exec dbo.usp_get_order @order_id = {n}",
    "exec dbo.usp_post_invoice @invoice = {n}, @note = {s}",
    "exec sp_who",
    "exec sp_helpdb {s}",
    "set rowcount {n}",
    "select name from products where price > {n} and descr like {s}",
    "select * from invoices where amount >= {n} or status in {in}",
    "select sum (amount) from sales where store_id = {n} group by region",
    "create table #tmp (id int not null, name varchar ({n}) null)",
    "drop table #tmp",
    "grant select on titles to public",
    "select a.id from accounts a where a.code = {s} and a.region = {s}",
};
// Different spellings of a number that must all end up as one "?" in the groups: leading dot,
// exponent, hexadecimal.
constexpr std::string_view kNumbers[] = {"42",  "0",      "7",    "3.14",  ".5",
                                         "1e5", "2.5E-3", "0x1F", "123456"};
// Used only where an operator comes before the marker, since there the minus belongs to the
// literal and is not a subtraction. One of them has a blank after the sign.
constexpr std::string_view kNegatives[] = {"-7", "- 12", "-0.5"};
// Includes strings that hold comment marks, a doubled quote, nothing at all, or an N prefix in
// either case. A reader that looks for comments before it has found the strings would cut some of
// these short.
constexpr std::string_view kStrings[] = {
    "'abc'",     "'it''s'",     "N'caf\xe9'", "''", "'a b -- no comment'", "'/* nor this */'",
    "n'Straße'", "'2024-01-31'"};
constexpr std::string_view kCommentsInside[] = {"/* hint */", "/* a /* nested */ one */"};

// The minus is left out on purpose of the callers: Literal() then puts no negative number after
// "qty - ", where "-7" could join the minus into "--" and begin a comment.
bool IsOperatorByte(char c)
{
    return std::string_view("=<>(),*/").find(c) != std::string_view::npos;
}

// Renders templates and counts how often each was used.
class TemplateStatements {
public:
    TemplateStatements(Random &random, bool tabForm) : r_(random), tabForm_(tabForm) {}

    // Copies a random template character by character. Letters go through Cased(), blanks through
    // Blank() and markers through Literal(), while the count goes to the template itself, so every
    // spelling lands in the same group.
    std::string Next()
    {
        const std::size_t which = r_.Below(std::size(kTemplates));
        ++counts_[which];
        const std::string_view form = kTemplates[which];
        // Half the statements keep their lower case: styles 0 and 3 change nothing, 1 is all upper
        // case and 2 chooses anew for each letter.
        const int caseStyle = static_cast<int>(r_.Below(4));
        std::string out;
        for (std::size_t at = 0; at < form.size(); ++at) {
            const char c = form[at];
            if (c == '{') {
                const std::size_t end = form.find('}', at);
                // The character two places back is the one before the blank. In "id = {n}" that is
                // "=", so a negative number may follow; in "top {n}" it is "p", so none does. The
                // at > 1 test keeps the index from going below 0.
                Literal(form.substr(at + 1, end - at - 1), at > 1 && IsOperatorByte(form[at - 2]),
                        out);
                // Stops on the closing brace, and the loop's own ++at then steps past it. The
                // quoted-name branch ends on its closing mark in the same way.
                at = end;
            } else if (c == '[' || c == '"') {
                // A quoted name keeps its blanks.
                const std::size_t end = form.find(c == '[' ? ']' : '"', at + 1);
                for (; at < end; ++at)
                    out += Cased(form[at], caseStyle);
                out += form[end];
            } else if (c == ' ') {
                Blank(form, at, out);
            } else {
                out += Cased(c, caseStyle);
                if ((c == '(' || c == ',') && r_.Chance(0.2))
                    out += ' ';
            }
        }
        // A trailing comment and a ";" exclude each other, because a ";" after "--" would be part
        // of the comment.
        if (r_.Chance(0.1))
            out += " -- trailing note";
        else if (r_.Chance(0.3))
            out += r_.Chance(0.5) ? ";" : " ;";
        return out;
    }

    // The groups, most first, as "count<TAB>text" lines.
    std::string Groups() const
    {
        std::vector<std::pair<std::uint64_t, std::string>> groups;
        for (std::size_t i = 0; i < std::size(kTemplates); ++i)
            if (counts_[i] > 0)
                groups.emplace_back(counts_[i], Expected(kTemplates[i]));
        // Ties are ordered by text. std::sort does not keep equal elements in their old order, so
        // without this the file could differ between library versions.
        std::sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        std::string text;
        for (const auto &[count, statement] : groups)
            text += std::to_string(count) + "\t" + statement + "\n";
        return text;
    }

private:
    // Turns a template into its group text: "where id = {n}" becomes "where id = ?". A list or a
    // set of rows becomes a single bracket however long it was when rendered, so {row3} gives "(?,
    // ?, ?)" for one row or for four. The inner loop ends because no placeholder contains a
    // marker.
    static std::string Expected(std::string_view form)
    {
        static constexpr std::pair<std::string_view, std::string_view> kMarks[] = {
            {"{n}", "?"},
            {"{s}", "?"},
            {"{in}", "(?)"},
            {"{row2}", "(?, ?)"},
            {"{row3}", "(?, ?, ?)"}};
        std::string text(form);
        for (const auto &[mark, placeholder] : kMarks)
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
                text.replace(at, mark.size(), placeholder);
        return text;
    }

    // Only a to z are changed. Style 2 makes a draw for every character passed in, not just for
    // letters.
    char Cased(char c, int style)
    {
        const bool upper = style == 1 || (style == 2 && r_.Chance(0.5));
        return upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }

    // One blank of the template: more blanks, a line break or a comment; none
    // beside an operator (a minus keeps its blanks: "--" would begin a comment).
    void Blank(std::string_view form, std::size_t at, std::string &out)
    {
        const char before = form[at - 1], after = form[at + 1];
        const bool besideOperator = IsOperatorByte(before) || IsOperatorByte(after);
        // Dropping the blank gives forms such as "id=42" or "values(". Between two words it must
        // stay, or they would run together.
        if (besideOperator && before != '-' && after != '-' && r_.Chance(0.4))
            return;
        const std::size_t pick = r_.Below(10);
        if (pick < 6)
            out += ' ';
        else if (pick < 7)
            out += "   ";
        else if (pick < 8)
            out += tabForm_ ? "  " : "\t";
        else if (pick < 9)
            out += r_.Chance(0.5) ? "\r\n    " : "\r\n";
        else
            out.append(" ").append(r_.Pick(kCommentsInside)).append(" ");
    }

    // Takes the marker name without its braces. {in} becomes one bracket of 1 to 6 literals; the
    // last branch writes 1 to 4 rows of two or three places. Any name other than n, s, in and row2
    // is rendered as row3, so a new marker needs a branch here and an entry in kMarks.
    void Literal(std::string_view mark, bool afterOperator, std::string &out)
    {
        if (mark == "n")
            out += afterOperator && r_.Chance(0.2) ? r_.Pick(kNegatives) : r_.Pick(kNumbers);
        else if (mark == "s")
            out += r_.Pick(kStrings);
        else if (mark == "in")
            Row(1 + r_.Below(6), out);
        else
            for (std::size_t row = 0, rows = 1 + r_.Below(4); row < rows; ++row) {
                out += row ? (r_.Chance(0.5) ? ", " : ",") : "";
                Row(mark == "row2" ? 2 : 3, out);
            }
    }

    void Row(std::size_t places, std::string &out)
    {
        out += '(';
        for (std::size_t i = 0; i < places; ++i) {
            out += i ? (r_.Chance(0.5) ? ", " : ",") : "";
            out += r_.Chance(0.5) ? r_.Pick(kNumbers) : r_.Pick(kStrings);
        }
        out += ')';
    }

    Random &r_;
    bool tabForm_;
    std::uint64_t counts_[std::size(kTemplates)] = {};
};

// The statement as a MySQL slow-query log entry, for digest tools.
void AppendSlowLogEntry(std::string_view statement, std::uint64_t ms, int spid, std::string &out)
{
    // 921484800 is 15 March 1999, 08:00 UTC, the same start that TraceClock::At builds from its
    // date: 10665 days of 86400 seconds plus 8 hours. Change both together, or the two logs drift
    // apart. With ms = 2500 the result is 921484802.
    const std::uint64_t seconds = 921484800 + ms / 1000;
    out += "# Time: " + std::to_string(seconds) + "\n";
    out += "# User@Host: app[app] @ localhost []  Id: " + std::to_string(spid) + "\n";
    out += "# Query_time: 0.001000  Lock_time: 0.000000 Rows_sent: 1  Rows_examined: 1\n";
    out += "SET timestamp=" + std::to_string(seconds) + ";\n";
    for (const char c : statement)
        if (c != '\r')
            out += c;
    // A line comment at the end would swallow the ";".
    out += statement.find("--") != std::string_view::npos ? "\n;\n" : ";\n";
}

struct User {
    std::string dbUser, domain, login;
};

// The first users are fixed: benchmarks look for eve_owen, and some user
// texts lie inside others (sa in usa, guest under two domains).
std::vector<User> MakeUsers(Random &random, int count)
{
    std::vector<User> users = {{"sa", "CORP", "sa"},          {"eve_owen", "CORP", "eve_owen"},
                               {"usa", "CORP", "sa"},         {"dbo", "CORP", "dbadmin"},
                               {"jsmith", "CORP", "jsmith"},  {"guest", "SALES", "kiosk"},
                               {"guest", "PRESALES", "kiosk"}};
    // A count below seven keeps the first ones: with --users 3 they are sa, eve_owen and usa.
    users.resize(std::min<std::size_t>(users.size(), static_cast<std::size_t>(count)));
    constexpr std::string_view first[] = {"ann", "bob", "carl", "dora", "fred", "gina",
                                          "hal", "ivy", "jon",  "kim",  "lee",  "max"};
    constexpr std::string_view last[] = {"adams", "brown", "clark", "davis", "ford",  "green",
                                         "hill",  "jones", "king",  "lewis", "moore", "nash"};
    constexpr std::string_view domains[] = {"CORP", "SALES", "HQ", "LAB", "WAREHOUSE"};
    while (users.size() < static_cast<std::size_t>(count)) {
        // The number keeps every login distinct however many are asked for.
        const std::string login = std::string(random.Pick(first)) + "_" +
                                  std::string(random.Pick(last)) + Number(users.size());
        // Four users in ten share the DB user dbo, so a DB user alone does not identify a login.
        users.push_back(
            {random.Chance(0.6) ? login : "dbo", std::string(random.Pick(domains)), login});
    }
    return users;
}

// Returns count different IDs. For 5 they are 1, 10, 21, 2, 3; the loop skips 10 and 21 because
// they are already in the list.
std::vector<int> MakeSpids(int count)
{
    // 1, 10 and 21 come first, so that IDs that begin with another ID occur.
    std::vector<int> spids = {1, 10, 21};
    spids.resize(std::min<std::size_t>(spids.size(), static_cast<std::size_t>(count)));
    for (int id = 2; spids.size() < static_cast<std::size_t>(count); ++id)
        if (id != 10 && id != 21)
            spids.push_back(id);
    return spids;
}

// "MM/DD/YY HH:MM:SS.mmm" of a time in milliseconds after the trace began.
class TraceClock {
public:
    // Returns a reference to a member that the next call overwrites, so a caller must use or copy
    // the text before it asks for another time.
    const std::string &At(std::uint64_t ms)
    {
        const std::uint64_t second = ms / 1000;
        // Most events fall in the same second as the one before, so date and time are formatted
        // only when the second changes. second_ starts at the largest value, which makes the first
        // call format.
        if (second != second_) {
            second_ = second;
            using namespace std::chrono;
            const sys_seconds start = sys_days(year(1999) / March / 15) + hours(8);
            const sys_seconds now = start + seconds(second);
            const year_month_day date(floor<days>(now));
            const hh_mm_ss time(now - floor<days>(now));
            char text[32];
            std::snprintf(text, sizeof text, "%02u/%02u/%02d %02d:%02d:%02d.",
                          unsigned(date.month()), unsigned(date.day()), int(date.year()) % 100,
                          int(time.hours().count()), int(time.minutes().count()),
                          int(time.seconds().count()));
            secondText_ = text;
        }
        text_ = secondText_;
        // The three digits are added by hand: 234 ms gives 234 / 100 = 2, 23 % 10 = 3 and 234 % 10
        // = 4. ms = 1234 comes out as "03/15/99 08:00:01.234".
        const unsigned milli = ms % 1000;
        text_ += char('0' + milli / 100);
        text_ += char('0' + milli / 10 % 10);
        text_ += char('0' + milli % 10);
        return text_;
    }

private:
    std::uint64_t second_ = ~std::uint64_t(0);
    std::string secondText_, text_;
};

// The texts are put together once, in Generator::Connect, so writing an event only copies them.
struct Connection {
    int spid = 0;
    // Text form: " (ID=.., SPID=.., USER=..(..), APP=.., HOST=..)".
    std::string tail;
    // Tab form: the fields around the times and the command.
    std::string tabUser, tabApp, tabEnd;
};

// Collects output in a string that callers append to directly through Buffer(). Close() must be
// called at the end: it writes the rest and reports errors, while the destructor, meant for
// leaving by an exception, closes the file without writing the buffer.
class Writer {
public:
    explicit Writer(const std::string &name)
        : out_(name == "-" ? stdout : std::fopen(name.c_str(), "wb")),
          name_(name == "-" ? "standard output" : name)
    {
        if (!out_)
            throw std::runtime_error("cannot create " + name_ + ": " + std::strerror(errno));
    }
    ~Writer()
    {
        if (out_ && out_ != stdout)
            std::fclose(out_);
    }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    std::string &Buffer() { return buffer_; }
    // Counts bytes still in the buffer too, so Generator::Run stops after the right event and not
    // at the next flush.
    std::uint64_t Written() const { return written_ + buffer_.size(); }
    void FlushIfFull()
    {
        if (buffer_.size() >= (1 << 20))
            Flush();
    }
    void Close()
    {
        Flush();
        const bool failed = std::fflush(out_) != 0 || (out_ != stdout && std::fclose(out_) != 0);
        // Cleared so that the destructor does not close the file a second time.
        if (out_ != stdout)
            out_ = nullptr;
        if (failed)
            throw std::runtime_error("cannot write " + name_ + ": " + std::strerror(errno));
    }

private:
    void Flush()
    {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size())
            throw std::runtime_error("cannot write " + name_ + ": " + std::strerror(errno));
        written_ += buffer_.size();
        buffer_.clear();
    }

    std::FILE *out_;
    std::string name_;
    std::string buffer_;
    std::uint64_t written_ = 0;
};

class Generator {
public:
    // The initialisers run in the order in which the members are declared: users are drawn before
    // the pool, both from random_. Only a reference to options is kept, so the caller's Options
    // must outlive this object.
    explicit Generator(const Options &options)
        : options_(options), random_(options.seed), users_(MakeUsers(random_, options.users)),
          pool_(MakePool(random_, options, "\r\n")), writer_(options.output),
          templates_(random_, options.tabForm)
    {
        if (!options.slowLogFile.empty())
            slowLog_ = std::make_unique<Writer>(options.slowLogFile);
        free_ = MakeSpids(options.spids);
        // One above the highest ID in the list, so it clashes with none: with --spids 5 the
        // highest is 21 and the trace gets 22.
        tracerSpid_ = *std::max_element(free_.begin(), free_.end()) + 1;
        // Connections are opened from the back of the list: 1, 10 and 21 first.
        std::reverse(free_.begin(), free_.end());
    }

    void Run()
    {
        // The trace's own connection starts the filter; half the IDs are
        // connected already.
        free_.push_back(tracerSpid_);
        Event("START", "Filter Started", Connect(free_.size() - 1));
        // At least one, because with --spids 1 the half would round down to 0. With the default of
        // 60 it is 30.
        const std::size_t active = std::max<std::size_t>(1, free_.size() / 2);
        for (std::size_t i = 0; i < active; ++i)
            Event("ACTIVE", "Active Connections", Connect(free_.size() - 1));
        while (writer_.Written() < options_.size) {
            // Adds 0 to 39 ms, so several events may carry the same time but none goes back.
            ms_ += random_.Below(40);
            const double r = random_.Unit();
            // The draw splits into 3% opening or closing, 0.5% attention, 7.5% RPC and 89% SQL.
            // With no connection open the first branch is forced, as the others pick an index from
            // open_ and there would be none.
            if (r < 0.03 || open_.empty())
                OpenOrClose();
            else if (r < 0.035)
                Event("ATTENTION", "Attention", random_.Below(open_.size()));
            else
                Statement(random_.Below(open_.size()), r < 0.11);
            writer_.FlushIfFull();
            if (slowLog_)
                slowLog_->FlushIfFull();
        }
        writer_.Close();
        if (slowLog_)
            slowLog_->Close();
        if (!options_.groupsFile.empty()) {
            Writer groups(options_.groupsFile);
            groups.Buffer() = templates_.Groups();
            groups.Close();
        }
    }

private:
    // Opens the connection of free_[slot]; returns its index in open_.
    std::size_t Connect(std::size_t slot)
    {
        Connection c;
        c.spid = free_[slot];
        // Fills the gap with the last ID instead of moving all that follow, so the order of free_
        // is not kept.
        free_[slot] = free_.back();
        free_.pop_back();
        // Some users are busier than others.
        const double u = random_.Unit();
        // Squaring favours low indexes: u = 0.5 with 24 users gives 0.25 * 24 = 6, so half the
        // connections go to the first quarter of the users. As u stays below 1, the index stays
        // below the size.
        const User &user = users_[static_cast<std::size_t>(u * u * double(users_.size()))];
        const std::string app(random_.Pick(kApps));
        const std::string host = "WS" + Number(1 + random_.Below(400));
        const std::string id = Number(++connections_);
        c.tail = " (ID=" + id + ", SPID=" + Number(c.spid) + ", USER=" + user.dbUser + "(" +
                 user.domain + "/" + user.login + "), APP='" + app + "', HOST='" + host + "')";
        // tabUser, tabApp and tabEnd bring their own tabs, at both ends for the first two and in
        // front for the last. Event() and Statement() count on this when they add the remaining
        // ones.
        c.tabUser = "\t" + user.dbUser + "\t" + id + "\t" + Number(c.spid) + "\t";
        c.tabApp = "\t" + app + "\t";
        c.tabEnd = "\t" + user.domain + "\t" + user.login + "\t" + host + "\r\n";
        open_.push_back(std::move(c));
        return open_.size() - 1;
    }

    void OpenOrClose()
    {
        // Every ID is either in free_ or in open_. With none free a connection must close, and
        // with none open there must be a free one, so both branches have something to pick from.
        if (!open_.empty() && (free_.empty() || random_.Chance(0.5))) {
            const std::size_t i = random_.Below(open_.size());
            // Written first, because Event() reads open_[i], which the lines below replace.
            Event("DISCONNECT", "Disconnection", i);
            free_.push_back(open_[i].spid);
            open_[i] = std::move(open_.back());
            open_.pop_back();
        } else {
            Event("CONNECT", "New Connection", Connect(random_.Below(free_.size())));
        }
    }

    // An event without a statement.
    void Event(std::string_view type, std::string_view phrase, std::size_t i)
    {
        const Connection &c = open_[i];
        std::string &out = writer_.Buffer();
        const std::string &time = clock_.At(ms_);
        if (options_.tabForm) {
            out.append(type).append(c.tabUser).append(time).append("\t");
            // After the start time, one tab leaves the end field empty. The four tabs after the
            // application pass over the command, duration, CPU, reads and writes, so that the
            // domain lands in field 12.
            out.append(c.tabApp).append("\t\t\t\t").append(c.tabEnd);
        } else {
            out.append("-- ").append(time).append(" ");
            // Now and then the phrase is written in another case.
            out.append(random_.Chance(0.02) ? LowerCase(std::string(phrase)) : std::string(phrase));
            out.append(c.tail).append("\r\n");
        }
    }

    // Takes the text from --distinct, the templates or the pool, in that order, and writes it as
    // one event of connection i, which must be open. rpc changes only the type that is written.
    void Statement(std::size_t i, bool rpc)
    {
        const Connection &c = open_[i];
        std::string &out = writer_.Buffer();
        const bool fromTemplates = !options_.groupsFile.empty();
        const std::string statement = options_.distinct > 0 ? DistinctStatement()
                                      : fromTemplates       ? templates_.Next()
                                                            : pool_[random_.Below(pool_.size())];
        if (slowLog_)
            AppendSlowLogEntry(statement, ms_, c.spid, slowLog_->Buffer());
        // Left out with templates, since a "-- " in front of the command in the tab form would
        // make its first line a comment and the counted statement would not be found.
        const bool note = !fromTemplates && random_.Chance(options_.commentShare);
        const std::string &time = clock_.At(ms_);
        if (options_.tabForm) {
            const std::uint64_t duration = random_.Below(80);
            out.append(rpc ? "RPC" : "SQL").append(c.tabUser).append(time).append("\t");
            // This call overwrites the text that time refers to, so the start time had to be
            // appended in the statement before. ms_ itself does not advance, so later events may
            // start before this one ends.
            out.append(clock_.At(ms_ + duration)).append(c.tabApp);
            out.append(note ? "-- " : "").append(statement).append("\t");
            out.append(Number(duration)).append("\t").append(Number(duration / 2)).append("\t");
            out.append(Number(random_.Below(100))).append("\t").append(Number(random_.Below(5)));
            out.append(c.tabEnd);
            return;
        }
        out.append("-- ").append(time).append(rpc ? " RPC" : " SQL").append(c.tail).append("\r\n");
        if (note)
            out.append(random_.Pick(kNotes)).append("\r\n");
        out.append(statement).append("\r\n");
        // One statement in ten has no "go" and is ended only by the comment line of the next
        // event.
        if (random_.Chance(0.9))
            out.append("go\r\n");
    }

    // The next of the --distinct texts: a table of its own, a fresh literal.
    std::string DistinctStatement()
    {
        // For which = 33 the column is 33 % 14 = 5, created, and the table 33 % 20 = 13,
        // suppliers, which gives "select created from suppliers_33 where id = ...". The number in
        // the table name keeps the texts apart when column and table repeat. distinct must not be
        // 0 here; Statement() checks that.
        const std::uint64_t which = distinctNext_++ % options_.distinct;
        return "select " + std::string(kColumns[which % std::size(kColumns)]) + " from " +
               std::string(kTables[which % std::size(kTables)]) + "_" + Number(which) +
               " where id = " + Number(random_.Below(100000));
    }

    const Options &options_;
    std::uint64_t distinctNext_ = 0;
    // Must stay declared before users_ and pool_, which draw from it while they are built, and
    // before templates_, which keeps a reference to it.
    Random random_;
    std::vector<User> users_;
    std::vector<std::string> pool_;
    Writer writer_;
    TemplateStatements templates_;
    std::unique_ptr<Writer> slowLog_;
    TraceClock clock_;
    std::vector<int> free_;
    int tracerSpid_ = 0;
    std::vector<Connection> open_;
    std::uint64_t connections_ = 0;
    std::uint64_t ms_ = 0;
};

std::uint64_t ParseSize(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, and the rest is the unit, at most
    // one letter. "10M" leaves "M", second in "KMG", for a shift of 20 and a size of 10485760.
    std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
    if (error != std::errc() || unit.size() > 1)
        throw std::invalid_argument("bad size: " + std::string(text));
    const std::size_t shift = unit.empty() ? 0 : 10 * (std::string_view("KMG").find(unit[0]) + 1);
    if (shift > 30)
        throw std::invalid_argument("bad size unit: " + std::string(text));
    return value << shift;
}

// The whole text must be a number: "12x" and an empty text are refused. A minus is accepted for
// int, so ParseOptions checks those ranges itself, but not for the unsigned types.
template <typename T> T ParseNumber(std::string_view text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("bad number: " + std::string(text));
    return value;
}

void ParseMix(std::string_view text, double (&mix)[kKindCount])
{
    // Kinds that are not named get weight 0 and do not occur. "select=3,insert=1" gives three
    // selects to one insert; for a kind named twice the last weight counts.
    std::fill(std::begin(mix), std::end(mix), 0.0);
    while (!text.empty()) {
        const std::string_view item = text.substr(0, text.find(','));
        // The last item has no comma after it, so item.size() + 1 would be one too many; min keeps
        // the cut inside the text.
        text.remove_prefix(std::min(text.size(), item.size() + 1));
        const std::size_t eq = item.find('=');
        const auto *kind =
            std::find(std::begin(kKindNames), std::end(kKindNames), item.substr(0, eq));
        if (eq == std::string_view::npos || kind == std::end(kKindNames))
            throw std::invalid_argument("bad mix item: " + std::string(item));
        mix[kind - std::begin(kKindNames)] = ParseNumber<double>(item.substr(eq + 1));
    }
    if (std::all_of(std::begin(mix), std::end(mix), [](double w) { return w <= 0; }))
        throw std::invalid_argument("the mix has no positive weight");
}

double ParseShare(std::string_view text)
{
    const double share = ParseNumber<double>(text);
    if (share < 0 || share > 1)
        throw std::invalid_argument("a share lies between 0 and 1: " + std::string(text));
    return share;
}

// Thrown to leave ParseOptions at once when help is asked for, so that main can tell it from an
// error.
struct Help {};

Options ParseOptions(int argc, char **argv)
{
    Options options;
    // Options come in pairs of name and value. Help is tested before the value is looked for, as
    // it has none and may come last.
    for (int i = 1; i < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--help" || name == "-h")
            throw Help();
        if (i + 1 >= argc)
            throw std::invalid_argument("missing value after " + std::string(name));
        const std::string_view value = argv[i + 1];
        // A --form with any other value fails this test and all those below, and so reaches the
        // error at the end of the chain.
        if (name == "--form" && (value == "text" || value == "tab"))
            options.tabForm = value == "tab";
        else if (name == "--size")
            options.size = ParseSize(value);
        else if (name == "--seed")
            options.seed = ParseNumber<std::uint64_t>(value);
        else if (name == "--users")
            options.users = ParseNumber<int>(value);
        else if (name == "--spids")
            options.spids = ParseNumber<int>(value);
        else if (name == "--mix")
            ParseMix(value, options.mix);
        else if (name == "--multiline-share")
            options.multilineShare = ParseShare(value);
        else if (name == "--comment-share")
            options.commentShare = ParseShare(value);
        else if (name == "--groups")
            options.groupsFile = value;
        else if (name == "--slow-log")
            options.slowLogFile = value;
        else if (name == "--distinct")
            options.distinct = ParseNumber<std::uint64_t>(value);
        else if (name == "-o")
            options.output = value;
        else
            throw std::invalid_argument("unknown option or value: " + std::string(name) + " " +
                                        std::string(value));
    }
    // These checks wait until all options are read, so their order on the command line does not
    // matter.
    if (options.output.empty())
        throw std::invalid_argument("no output file (-o)");
    if (!options.slowLogFile.empty() && options.groupsFile.empty())
        throw std::invalid_argument("--slow-log needs --groups");
    if (options.distinct > 0 && !options.groupsFile.empty())
        throw std::invalid_argument("--distinct and --groups exclude each other");
    if (options.users < 1 || options.spids < 1 || options.spids > 1000000)
        throw std::invalid_argument("--users must be at least 1, --spids between 1 and 1000000");
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    // Declared outside the try block because Generator keeps a reference to it while it runs.
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const Help &) {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "gen_trace_log: %s\n%.*s", e.what(), int(kUsage.size()),
                     kUsage.data());
        // The exit status is 2 for a bad command line, 1 when writing the log fails and 0 for
        // success or help.
        return 2;
    }
    try {
        Generator(options).Run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "gen_trace_log: %s\n", e.what());
        return 1;
    }
    return 0;
}
