// The command line filter: its outputs on small logs, its exit statuses, its
// input from a file, a pipe or standard input, and its errors.
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <span>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "../engine/temp_dir.h"
#include "command_runner.h"
#include "filter_arguments.h"
#include "log_input.h"
#include "records/option_boxes.h"
#include "store/io_error.h"

namespace {

// A text trace log: two comment lines with their statements, a statement
// with blanks around it, and a comment line at the end.
const std::string kTextLog = "-- 2001-02-03 10:00:00.000 NEW CONNECTION USER=JOE(D/L) SPID=12,\r\n"
                             "SELECT * FROM customers\r\n"
                             "-- 2001-02-04 11:00:00.000 note USER=BOB(D/X) SPID=5,\r\n"
                             "delete from orders\r\n"
                             "  update t set a=1  \r\n"
                             "-- the end\r\n";

// One line of a tab-delimited log, its fifteen fields in the log's order.
std::string TabLine(const std::string &type, const std::string &user, const std::string &id,
                    const std::string &date, const std::string &command,
                    const std::string &terminal = "T1")
{
    return type + "\t" + user + "\tx\t" + id + "\t" + date + "\tfin\tapp\t" + command +
           "\t8\t9\t10\t11\tDOM\tlogin\t" + terminal + "\r\n";
}

const std::string kTabLog =
    TabLine("connect", "joe", "12", "2001-02-03", "select * from t") +
    // A field with a backslash, a lone line feed and the euro sign of the code page.
    TabLine("SQL", "bob", "5", "2001-02-04", "select 'C:\\tmp\n\x80'") +
    // A comment line carries on the event before it: its kind is that of the
    // record it inherits, and its text runs on in the event's last field.
    "-- a note\r\n";

class FilterCommand : public testing::Test {
protected:
    TempDir dir;
    std::string Log(const std::string &name, const std::string &bytes)
    {
        const std::string path = dir.File(name);
        WriteBytes(path, bytes);
        return path;
    }
};

struct OutputCase {
    const char *Name;
    std::vector<std::string> Args; // the log's name follows
    bool Tab;
    std::string Out;
    int Status;
};

// Runs each case on the text log or the tab-delimited one.
void ExpectOutputs(std::span<const OutputCase> cases, const std::string &text,
                   const std::string &tab)
{
    for (const OutputCase &c : cases) {
        std::vector<std::string> args = c.Args;
        args.push_back(c.Tab ? tab : text);
        const CommandRun run = RunCommand(args);
        EXPECT_EQ(run.Out, c.Out) << c.Name;
        EXPECT_EQ(run.Status, c.Status) << c.Name;
        EXPECT_EQ(run.Err, "") << c.Name;
    }
}

TEST_F(FilterCommand, WritesEachOutputForm)
{
    const std::string header =
        "Type\tDB User\tID\tDate/Time\tCommand\tApplication\tLogin ID\tTerminal Id\tDomain\t"
        "Finish Date/Time\tDuration\tCPU\tReads\tWrites\n";
    const OutputCase cases[] = {
        // The lines as the window saves them: trimmed, each ending in CR LF.
        {"select", {"--select"}, false, "SELECT * FROM customers\r\n", 0},
        {"update trimmed", {"--update"}, false, "update t set a=1\r\n", 0},
        {"bare line feeds", {"--select", "--lf"}, false, "SELECT * FROM customers\n", 0},
        {"none found", {"--insert"}, false, "", 1},
        // The include text is upper-cased as the window's box does.
        {"include", {"--all", "--include", "Customers"}, false, "SELECT * FROM customers\r\n", 0},
        // Expressions keep their letters (\\w is not \\W) and ignore case in the match.
        {"regex",
         {"--all", "--regex", "--include", "^(sel|upd)\\w+ "},
         false,
         "SELECT * FROM customers\r\nupdate t set a=1\r\n",
         0},
        {"regex exclude",
         {"--all", "--regex", "--exclude", "^-- |\\bORDERS$", "--count"},
         false,
         "2\n",
         0},
        {"literal is no regex", {"--all", "--include", "^sel"}, false, "", 1},
        // Boxes in order, as clicks: a kind after --all clears it, --all clears kinds.
        {"all then select", {"--all", "--select"}, false, "SELECT * FROM customers\r\n", 0},
        {"select then all", {"--select", "--all", "--count"}, false, "6\n", 0},
        {"reverse kept by all", {"--reverse", "--all", "--count"}, false, "0\n", 1},
        // The statement after a comment line of the user's; a comment line
        // that names no connection keeps that user.
        {"user",
         {"--all", "--user", "bob(d/x)"},
         false,
         "-- 2001-02-04 11:00:00.000 note USER=BOB(D/X) SPID=5,\r\ndelete from orders\r\n"
         "-- the end\r\n",
         0},
        {"user and spid", {"--all", "--user", "JOE(D/L)", "--spid", "5"}, false, "", 1},
        {"date", {"--delete", "--date", "2001-02-04"}, false, "delete from orders\r\n", 0},
        // Headers: the comment line before a selected statement.
        {"comments as headers",
         {"--select", "--comments", "--include", "CUSTOMERS", "--lf"},
         false,
         "-- 2001-02-03 10:00:00.000 NEW CONNECTION USER=JOE(D/L) SPID=12,\n"
         "SELECT * FROM customers\n",
         0},
        // The window shows a comment line left pending at the end but does
        // not save it: neither does the command.
        {"trailing comment not written",
         {"--comments", "--exclude", "END", "--count"},
         false,
         "2\n",
         0},
        {"start line and limit",
         {"--all", "--start-line", "1", "--limit", "2", "--lf"},
         false,
         "SELECT * FROM customers\n-- 2001-02-04 11:00:00.000 note USER=BOB(D/X) SPID=5,\n",
         0},
        {"start line in hex", {"--all", "--start-line", "$5", "--lf"}, false, "-- the end\n", 0},
        {"count", {"--all", "--count"}, false, "6\n", 0},
        // A text log's line carries its header's user, connection and time.
        {"json",
         {"--delete", "--json"},
         false,
         "{\"line\":4,\"text\":\"delete from orders\",\"user\":\"BOB(D/X)\","
         "\"connection\":\"5\",\"time\":\"2001-02-04 11:00:00.000\"}\n",
         0},
        // Only new connections feed the tree.
        {"users", {"--users"}, false, "JOE(D/L)\t12\n", 0},
        {"grid",
         {"--select", "--grid"},
         true,
         header +
             "connect\tjoe\t12\t2001-02-03\tselect * from "
             "t\tapp\tlogin\tT1\tDOM\tfin\t8\t9\t10\t11\n" +
             "SQL\tbob\t5\t2001-02-04\tselect 'C:\\\\tmp\\n\x80'\tapp\tlogin\tT1\\n-- a "
             "note\tDOM\tfin\t8\t9\t10\t11\n" +
             // A line without a tab sets "Type" alone; the rest is its event's.
             "-- a note\tbob\t5\t2001-02-04\tselect 'C:\\\\tmp\\n\x80'\tapp\tlogin\tT1\\n-- a "
             "note\tDOM\tfin\t8\t9\t10\t11\n",
         0},
        {"grid lines",
         {"--select", "--limit", "1"},
         true,
         "connect\tjoe\tx\t12\t2001-02-03\tfin\tapp\tselect * from "
         "t\t8\t9\t10\t11\tDOM\tlogin\tT1\r\n",
         0},
        // JSON is UTF-8: the euro sign of the code page becomes U+20AC.
        {"grid json",
         {"--select", "--json", "--start-line", "1", "--limit", "1"},
         true,
         "{\"line\":2,\"Type\":\"SQL\",\"DB "
         "User\":\"bob\",\"ID\":\"5\",\"Date/Time\":\"2001-02-04\","
         "\"Command\":\"select 'C:\\\\tmp\\u000a\xE2\x82\xAC'\",\"Application\":\"app\","
         "\"Login ID\":\"login\",\"Terminal Id\":\"T1\\u000a-- a note\",\"Domain\":\"DOM\","
         "\"Finish Date/Time\":\"fin\",\"Duration\":\"8\",\"CPU\":\"9\",\"Reads\":\"10\","
         "\"Writes\":\"11\"}\n",
         0},
        // The window clears "Comments" for a tab-delimited log.
        {"comments ignored in grid", {"--comments", "--count"}, true, "0\n", 1},
        {"grid users", {"--users"}, true, "JOE(DOM/LOGIN)\t12\nBOB(DOM/LOGIN)\t5\n", 0},
        {"users whatever the limit",
         {"--users", "--all", "--limit", "1"},
         true,
         "JOE(DOM/LOGIN)\t12\nBOB(DOM/LOGIN)\t5\n",
         0},
    };
    const std::string text = Log("text.log", kTextLog);
    const std::string tab = Log("tab.log", kTabLog);
    ExpectOutputs(cases, text, tab);
}

// The summary takes every filter option and writes its groups in any order
// asked for, as TSV with a header or as JSON.
TEST_F(FilterCommand, WritesTheStatementSummary)
{
    const std::string tab =
        Log("tab.log", TabLine("SQL", "joe", "12", "d1", "select a from t where b=1") +
                           TabLine("SQL", "bob", "5", "d2", "SELECT a FROM t WHERE b = 'x'") +
                           TabLine("SQL", "bob", "5", "d0", "delete t") +
                           TabLine("SQL", "bob", "6", "d3", "select c from u"));
    const std::string text = Log("text.log", kTextLog);
    // A text log's columns as they have always been; a tab-delimited log's
    // give each figure its mean and maximum.
    const std::string header = "count\tshare\tfirst\tlast\tusers\tconnections\ttop_user\t"
                               "duration\tduration_mean\tduration_max\tcpu\treads\twrites\t"
                               "statement\texample\n";
    const std::string tabHeader =
        "count\tshare\tfirst\tlast\tusers\tconnections\ttop_user\tduration\tduration_mean\t"
        "duration_max\tcpu\tcpu_mean\tcpu_max\treads\treads_mean\treads_max\twrites\t"
        "writes_mean\twrites_max\tstatement\texample\n";
    const OutputCase cases[] = {
        {"tab, by count",
         {"--summary", "--all"},
         true,
         tabHeader +
             "2\t50.00\td1\td2\t2\t2\tBOB(DOM/LOGIN)\t16\t8.00\t8\t18\t9.00\t9\t20\t10.00\t10\t"
             "22\t11.00\t11\tselect a from t where b = ?\tselect a from t where b=1\n"
             "1\t25.00\td0\td0\t1\t1\tBOB(DOM/LOGIN)\t8\t8.00\t8\t9\t9.00\t9\t10\t10.00\t10\t"
             "11\t11.00\t11\tdelete t\tdelete t\n"
             "1\t25.00\td3\td3\t1\t1\tBOB(DOM/LOGIN)\t8\t8.00\t8\t9\t9.00\t9\t10\t10.00\t10\t"
             "11\t11.00\t11\tselect c from u\tselect c from u\n",
         0},
        {"filters and sort",
         {"--select", "--user", "bob(dom/login)", "--summary", "--sort", "statement"},
         true,
         tabHeader +
             "1\t50.00\td2\td2\t1\t1\tBOB(DOM/LOGIN)\t8\t8.00\t8\t9\t9.00\t9\t10\t10.00\t10\t"
             "11\t11.00\t11\tselect a from t where b = ?\tSELECT a FROM t WHERE b = 'x'\n"
             "1\t50.00\td3\td3\t1\t1\tBOB(DOM/LOGIN)\t8\t8.00\t8\t9\t9.00\t9\t10\t10.00\t10\t"
             "11\t11.00\t11\tselect c from u\tselect c from u\n",
         0},
        {"json",
         {"--delete", "--summary", "--json"},
         true,
         "{\"count\":1,\"share\":100.00,\"first\":\"d0\",\"last\":\"d0\",\"users\":1,"
         "\"connections\":1,\"top_user\":\"BOB(DOM/LOGIN)\",\"duration\":8,"
         "\"duration_mean\":8.00,\"duration_max\":8,\"cpu\":9,\"cpu_mean\":9.00,\"cpu_max\":9,"
         "\"reads\":10,\"reads_mean\":10.00,\"reads_max\":10,\"writes\":11,"
         "\"writes_mean\":11.00,\"writes_max\":11,"
         "\"statement\":\"delete t\",\"example\":\"delete t\"}\n",
         0},
        // A text statement runs to the next comment line; its date is the
        // header's date and time, whole.
        {"text log: no figures",
         {"--summary", "--delete"},
         false,
         header + "1\t100.00\t2001-02-04 11:00:00.000\t2001-02-04 11:00:00.000\t1\t1\tBOB(D/X)"
                  "\t\t\t\t\t\t\tdelete from orders update t set a = ?\t"
                  "delete from orders\\nupdate t set a=1\n",
         0},
        {"none", {"--summary", "--insert"}, false, header, 1},
    };
    ExpectOutputs(cases, text, tab);
}

TEST_F(FilterCommand, ReadsStandardInputAndPipes)
{
    // A dash is standard input, which may be a pipe that is not seekable.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], kTextLog.data(), kTextLog.size()),
              static_cast<ssize_t>(kTextLog.size()));
    ::close(fds[1]);
    CapturedFile out, err;
    EXPECT_EQ(RunFilterCommand({{"--delete", "-"}}, fds[0], out.Fd(), err.Fd()), 0);
    ::close(fds[0]);
    EXPECT_EQ(out.Contents(), "delete from orders\r\n");

    // A named FIFO, as a shell's process substitution gives.
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        (void)!::write(fd, kTextLog.data(), kTextLog.size());
        ::close(fd);
    });
    const CommandRun run = RunCommand({"--count", "--all", fifo});
    writer.join();
    EXPECT_EQ(run.Out, "6\n");
}

TEST_F(FilterCommand, ReportsAFullOutput)
{
    const std::string text = Log("text.log", kTextLog);
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full";
    for (const char *option : {"--all", "--help"}) {
        CapturedFile err;
        EXPECT_EQ(RunFilterCommand({{option, text}}, 0, full, err.Fd()), 2) << option;
        EXPECT_EQ(err.Contents(), "sifterra-filter: standard output: No space left on device\n");
    }
    ::close(full);
}

std::string StartLineError(const std::string &value)
{
    return "sifterra-filter: --start-line needs a whole number of lines from 0 to 2147483647, "
           "not '" +
           value + "'";
}

std::string LimitError(const std::string &value)
{
    return "sifterra-filter: --limit needs a whole number of lines from 1 to 2147483647, not '" +
           value + "'";
}

// Bad command lines, run as a shell runs the program: each gets its message
// on standard error, nothing on standard output, and status 2.
TEST_F(FilterCommand, RefusesBadArgumentsWithStatusTwo)
{
    const std::string log = Log("text.log", kTextLog);
    const std::string missing = dir.File("missing.log");
    const std::string try_help = "\nTry 'sifterra-filter --help' for more information.\n";
    struct BadCase {
        std::vector<std::string> Args;
        std::string Err;
    };
    const BadCase cases[] = {
        {{"--selct", log}, "sifterra-filter: unknown option '--selct'" + try_help},
        {{"-s", log}, "sifterra-filter: unknown option '-s'" + try_help},
        {{log, "--include"}, "sifterra-filter: option '--include' needs a value" + try_help},
        {{"--select=yes", log}, "sifterra-filter: option '--select' takes no value" + try_help},
        // One parser for both counts of lines, each with its least value.
        {{"--start-line", "1a", log}, StartLineError("1a") + try_help},
        {{"--start-line=12 ", log}, StartLineError("12 ") + try_help},
        {{"--start-line", "99999999999", log}, StartLineError("99999999999") + try_help},
        {{"--start-line", "2147483648", log}, StartLineError("2147483648") + try_help},
        {{"--start-line", "-5", log}, StartLineError("-5") + try_help},
        {{"--start-line", "", log}, StartLineError("") + try_help},
        {{"--limit", "0", log}, LimitError("0") + try_help},
        {{"--limit", "ten", log}, LimitError("ten") + try_help},
        {{"--limit", "-1", log}, LimitError("-1") + try_help},
        {{"--limit", "", log}, LimitError("") + try_help},
        {{"--spid", "5", log}, "sifterra-filter: --spid needs --user" + try_help},
        {{"--regex", "--include", "(t", log},
         "sifterra-filter: --include \"(t\" is no valid regular expression: missing ): (t" +
             try_help},
        {{"--grid", "--count", log},
         "sifterra-filter: only one of --grid, --json, --count, --users and --timeline can be "
         "given" +
             try_help},
        {{"--from", "soon", log},
         "sifterra-filter: From: 'soon' is neither a date and time nor a time of day\n"},
        {{"--bucket", "1m", log}, "sifterra-filter: --bucket needs --timeline" + try_help},
        {{"--timeline", "--bucket", "5x", log},
         "sifterra-filter: --bucket takes a length such as 30s, 1m, 2h or 1d, not '5x'" + try_help},
        {{"--select"}, "sifterra-filter: no log file given (- reads standard input)" + try_help},
        {{log, log},
         "sifterra-filter: one log file at a time, not '" + log + "' and '" + log + "'" + try_help},
        {{"--select", missing}, "sifterra-filter: " + missing + ": No such file or directory\n"},
        {{"--select", "/dev/null"}, "sifterra-filter: /dev/null: not a file or a pipe\n"},
        {{"--select", dir.Path().string()},
         "sifterra-filter: " + dir.Path().string() + ": Is a directory\n"},
        {{"--grid", log},
         "sifterra-filter: " + log +
             ": a text trace log has no grid; --grid needs a tab-delimited log\n"},
        {{"--sort", "count", log}, "sifterra-filter: --sort needs --summary" + try_help},
        {{"--summary", "--sort", "Count", log},
         "sifterra-filter: --sort: no summary column 'Count'" + try_help},
        {{"--summary", "--count", log},
         "sifterra-filter: --summary is written as TSV, or with --json as JSON" + try_help},
        {{"--follow", "--select", "-"},
         "sifterra-filter: --follow needs a log file, not standard input" + try_help},
        {{"--follow", "--whole", "--select", log},
         "sifterra-filter: --follow cannot be given with --whole or --summary" + try_help},
        {{"--follow", "--summary", log},
         "sifterra-filter: --follow cannot be given with --whole or --summary" + try_help},
    };
    for (const BadCase &c : cases) {
        const CommandRun run = RunProgram(SIFTERRA_FILTER, c.Args);
        EXPECT_EQ(run.Status, 2) << c.Err;
        EXPECT_EQ(run.Err, c.Err);
        EXPECT_EQ(run.Out, "") << c.Err;
    }
}

// Events a minute and a half apart from 23:58, so the log crosses midnight,
// with one written out of order and one whose time cannot be read.
const std::string kTimedLog = "-- 03/15/99 23:58:00.000 SQL\r\nselect 1\r\n"
                              "-- 03/16/99 00:01:00.000 SQL\r\nselect 3\r\n"
                              "-- 03/15/99 23:59:30.000 SQL\r\nupdate 2\r\n"
                              "-- 03/16/99 00:02:30.000 SQL\r\nselect 4\r\n"
                              "-- 03/16/99 25:00:00.000 SQL\r\nselect 5\r\n";

TEST_F(FilterCommand, RangeAndTimelineFollowTheEventsTimes)
{
    const std::string log = Log("timed.log", kTimedLog);
    const OutputCase cases[] = {
        {"range across midnight",
         {"--select", "--from", "23:59", "--to", "00:02"},
         false,
         "select 3\r\n",
         0},
        {"dates and times",
         {"--all", "--from", "1999-03-15 23:59", "--to", "03/16/99 00:01"},
         false,
         "-- 03/15/99 23:59:30.000 SQL\r\nupdate 2\r\n",
         0},
        {"nothing in range", {"--select", "--from", "1999-03-17"}, false, "", 1},
        {"timeline, chosen bucket",
         {"--select", "--timeline"},
         false,
         "start\tevents\tselected\n"
         "1999-03-15 23:58:00\t1\t1\n"
         "1999-03-15 23:58:01\t0\t0\n",
         0},
        {"timeline by the minute",
         {"--select", "--timeline", "--bucket", "1m", "--to", "00:02"},
         false,
         "start\tevents\tselected\n"
         "1999-03-15 23:58:00\t1\t0\n"
         "1999-03-15 23:59:00\t1\t0\n"
         "1999-03-16 00:00:00\t0\t0\n"
         "1999-03-16 00:01:00\t1\t1\n"
         "1999-03-16 00:02:00\t1\t0\n",
         0},
    };
    for (const OutputCase &c : cases) {
        std::vector<std::string> args = c.Args;
        args.push_back(log);
        const CommandRun run = RunProgram(SIFTERRA_FILTER, args);
        if (std::string_view(c.Name) == "timeline, chosen bucket") {
            // 270 seconds: one bar a second, from the first event to the last.
            EXPECT_TRUE(run.Out.starts_with(c.Out)) << c.Name;
            EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 1 + 271) << c.Name;
            EXPECT_TRUE(run.Out.ends_with("1999-03-16 00:02:30\t1\t1\n")) << c.Name;
        } else {
            EXPECT_EQ(run.Out, c.Out) << c.Name;
        }
        EXPECT_EQ(run.Status, c.Status) << c.Name;
        const bool timeline = std::find(args.begin(), args.end(), "--timeline") != args.end();
        EXPECT_EQ(run.Err, timeline ? "sifterra-filter: 1 events without a readable time\n" : "")
            << c.Name;
    }
}

// Both counts are read by the rules of the window's start line box: blanks
// before the number, "$" for hexadecimal.
TEST_F(FilterCommand, CountsOfLinesTakeTheBoxsRules)
{
    const std::string log = Log("text.log", kTextLog);
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--start-line", " 5"}, "1\n"},
        {{"--limit", " 5"}, "5\n"},
        {{"--limit", "$2"}, "2\n"},
        {{"--start-line", "0"}, "6\n"},
    };
    for (const auto &[args, out] : cases) {
        std::vector<std::string> all = {"--all", "--count"};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back(log);
        const CommandRun run = RunCommand(all);
        EXPECT_EQ(run.Out, out) << args[1];
        EXPECT_EQ(run.Status, 0) << run.Err;
    }
}

// Standard output that is the log itself would grow it without end (>>) or
// overwrite it while it is read (1<>): refused before anything is read, as
// grep refuses it. A copy of the log is another file.
TEST_F(FilterCommand, RefusesToWriteOntoTheLog)
{
    const std::string log = Log("c.log", kTextLog);
    const std::string copy = Log("copy.log", kTextLog);
    struct Case {
        const char *name;
        std::vector<std::string> args;
        bool fromStandardInput;
        std::string outputFile;
        int status;
    };
    const Case cases[] = {
        {"named log appended to", {"--all", log}, false, log, 2},
        {"standard input appended to", {"--all", "-"}, true, log, 2},
        {"whole statements", {"--all", "--whole", log}, false, log, 2},
        {"a copy", {"--all", log}, false, copy, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(log, kTextLog);
        WriteBytes(copy, kTextLog);
        const int in = ::open(log.c_str(), O_RDONLY);
        const int out = ::open(c.outputFile.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(in, 0);
        ASSERT_GE(out, 0);
        CapturedFile err;
        EXPECT_EQ(RunFilterCommand(c.args, c.fromStandardInput ? in : 0, out, err.Fd()), c.status);
        ::close(in);
        ::close(out);
        if (c.status == 2) {
            const std::string name = c.fromStandardInput ? "(standard input)" : log;
            EXPECT_EQ(err.Contents(),
                      "sifterra-filter: " + name + ": input file is also the output\n");
        }
        EXPECT_EQ(ReadBytes(log), kTextLog);
    }
}

// A log edited in place while it is read, keeping its size, gives counts
// that are no longer the log's: the command says so and fails.
TEST_F(FilterCommand, TellsALogChangedWhileRead)
{
    const std::string log = Log("c.log", kTextLog);
    CommandInput input(log, 0);
    ASSERT_FALSE(input.FirstLineHead().empty());
    std::string edited = kTextLog;
    edited.replace(edited.find("SELECT"), 6, "UPDATE");
    {
        // In place, as an editor that keeps the file does.
        const int fd = ::open(log.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, edited.data(), edited.size(), 0), ssize_t(edited.size()));
        const struct timespec later[2] = {{0, UTIME_OMIT}, {4000000000, 0}};
        ASSERT_EQ(::futimens(fd, later), 0);
        ::close(fd);
    }
    while (input.NextBlock()) {
    }
    try {
        input.CheckUnchanged();
        FAIL() << "no error";
    } catch (const IoError &e) {
        EXPECT_EQ(std::string(e.what()), log + ": the log changed while it was read");
    }
}

// A regular file on standard input is indexed as a named log is, not read
// into memory: whole statements of it come out alike.
TEST_F(FilterCommand, IndexesAFileOnStandardInput)
{
    const std::string log = Log("c.log", kTextLog);
    const int in = ::open(log.c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    const std::shared_ptr<const LogLines> lines = ReadCommandInput("-", in);
    ::close(in);
    EXPECT_EQ(lines->Count(), 6);
    // A store that reads its file again checks it: a changed file is told.
    WriteBytes(log, kTextLog + "select 2\r\n");
    EXPECT_THROW(lines->CheckUnchanged(), IoError);
}

// A Ctrl+Z before the file's last byte ends the log; what it hides is told on
// standard error, and the lines before it are the log's.
TEST_F(FilterCommand, TellsTheBytesACtrlZHides)
{
    const std::string log = Log("z.log", "select 1\r\n\x1Aselect 2\r\n");
    const std::string said =
        ": the log ends at a Ctrl+Z at byte 10; 10 bytes after it are not read\n";
    for (const bool whole : {false, true}) {
        std::vector<std::string> args = {"--all", "--count", log};
        if (whole)
            args.insert(args.begin(), "--whole");
        const CommandRun run = RunCommand(args);
        EXPECT_EQ(run.Out, "1\n");
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Err, "sifterra-filter: " + log + said) << whole;
    }
    // As the last byte it is the old end-of-file mark, and nothing is said.
    EXPECT_EQ(RunCommand({"--all", Log("end.log", "select 1\r\n\x1A")}).Err, "");
}

TEST_F(FilterCommand, ProgramGivesGrepsStatuses)
{
    const std::string log = Log("text.log", kTextLog);
    const CommandRun found = RunProgram(SIFTERRA_FILTER, {"--delete", "-"}, kTextLog);
    EXPECT_EQ(found.Status, 0);
    EXPECT_EQ(found.Out, "delete from orders\r\n");
    EXPECT_EQ(RunProgram(SIFTERRA_FILTER, {"--insert", log}).Status, 1);

    // No kind of line: nothing to find, and a hint why.
    const CommandRun none = RunProgram(SIFTERRA_FILTER, {"--include", "x", log});
    EXPECT_EQ(none.Status, 1);
    EXPECT_EQ(none.Out, "");
    EXPECT_EQ(none.Err, "sifterra-filter: no kind of line given: add --all or a kind\n");
    // The tree and Reverse alone need no kind.
    EXPECT_EQ(RunProgram(SIFTERRA_FILTER, {"--users", log}).Status, 0);
    EXPECT_EQ(RunProgram(SIFTERRA_FILTER, {"--reverse", log}).Status, 0);

    const CommandRun help = RunProgram(SIFTERRA_FILTER, {"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.starts_with("Usage: sifterra-filter [OPTION]... FILE\n"));
}

// The help text and the man page are written by hand: each must name every
// box that the command line has a switch for.
TEST(FilterArguments, HelpAndManualNameEveryBox)
{
    // The words of a text; the man page escapes the hyphens of an option.
    const auto words = [](std::string text) {
        for (std::size_t at; (at = text.find("\\-")) != std::string::npos;)
            text.replace(at, 2, "-");
        std::istringstream in(text);
        return std::set<std::string>(std::istream_iterator<std::string>(in), {});
    };
    const std::set<std::string> help = words(RunCommand({"--help"}).Out);
    const std::set<std::string> manual = words(ReadBytes(SIFTERRA_MANUAL));
    for (const OptionBox &box : kOptionBoxes) {
        if (box.LongOption.empty())
            continue;
        const std::string option(box.LongOption);
        EXPECT_TRUE(help.contains(option)) << option;
        EXPECT_TRUE(manual.contains(option)) << option;
    }
}

TEST(FilterArguments, ArgumentsInUtf8BecomeTheLogsBytes)
{
    const auto parse = [](std::vector<std::string> args) {
        args.push_back("x.log");
        return ParseFilterArguments(args);
    };
    // "é" and "€" in UTF-8 become their Windows-1252 bytes, upper-cased where
    // the window's boxes upper-case (a to z only).
    EXPECT_EQ(parse({"--include", "caf\xC3\xA9 \xE2\x82\xAC"}).Options.IncludeText, "CAF\xE9 \x80");
    // Characters outside the code page become "?", as the window's boxes make them.
    EXPECT_EQ(parse({"--exclude", "\xD0\x98x"}).Options.ExcludeText, "?X");
    // Bytes that are no UTF-8 are taken as they are.
    EXPECT_EQ(parse({"--date", "\xE9t\xE9"}).Options.DateText, "\xE9T\xE9");

    const FilterArguments node = parse({"--user", "joe(d/l)", "--spid", "12"});
    ASSERT_TRUE(node.Selection.has_value());
    EXPECT_EQ(node.Selection->Text, "12");
    EXPECT_EQ(node.Selection->ParentText, "joe(d/l)");
    EXPECT_TRUE(node.Selection->HasParent);
    // After "--", a name that begins with a dash is a file.
    EXPECT_EQ(ParseFilterArguments(std::vector<std::string>{"--", "--all"}).LogName, "--all");
}

// Arguments come in the locale's character set and are parsed as UTF-8.
TEST(FilterArguments, ArgumentsAreDecodedFromTheLocale)
{
    const std::vector<std::string> latin1 = {"--include", "\xDC", "x.log"};
    EXPECT_EQ(ArgumentsInUtf8(latin1, "ISO-8859-1")[1], "\xC3\x9C");
    // UTF-8, the C locale and a set the system cannot convert leave them.
    for (const char *codeset : {"UTF-8", "ANSI_X3.4-1968", "NO-SUCH-SET"})
        EXPECT_EQ(ArgumentsInUtf8(latin1, codeset), latin1) << codeset;
    // A byte the set does not have stays as it is.
    EXPECT_EQ(ArgumentsInUtf8({"\xFF"}, "ASCII"), std::vector<std::string>{"\xFF"});
}

// A log in UTF-8 or UTF-16: the texts given are matched as UTF-8, every
// letter's case ignored; the lines come out in the log's encoding, JSON in
// UTF-8.
TEST(FilterCommandEncoding, TextsAndOutputFollowTheLogsEncoding)
{
    const std::string utf8Log = "-- N'\xD0\x98\xD0\xB2'\r\nselect 1\r\n";
    // The same lines in UTF-16 LE with its mark: "-- N'Ив'", "select 1".
    std::string utf16Log = "\xFF\xFE";
    for (const char16_t c : std::u16string(u"-- N'\u0418\u0432'\r\nselect 1\r\n")) {
        utf16Log += static_cast<char>(c & 0xFF);
        utf16Log += static_cast<char>(c >> 8);
    }
    const std::string utf16Line(utf16Log.substr(0, 2 + 2 * 10));
    struct Case {
        const char *name;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"UTF-8, lower case finds upper",
         {"--all", "--include", "\xD0\xB8\xD0\xB2", "-"},
         utf8Log,
         0,
         "-- N'\xD0\x98\xD0\xB2'\r\n"},
        {"UTF-16 comes out as UTF-16 with its mark",
         {"--all", "--include", "\xD0\xB8\xD0\xB2", "-"},
         utf16Log,
         0,
         utf16Line},
        {"JSON stays UTF-8",
         {"--all", "--json", "--include", "\xD0\x98", "-"},
         utf16Log,
         0,
         "{\"line\":1,\"text\":\"-- N'\xD0\x98\xD0\xB2'\"}\n"},
        {"nothing found writes nothing", {"--all", "--include", "zzz", "-"}, utf16Log, 1, ""},
        // Users upper-cased letter by letter, by the pass (text form) or
        // as the import collects them (tab form).
        {"UTF-8 text users",
         {"--users", "-"},
         "-- new connection USER=\xD0\xB8\xD0\xB2(d/l) SPID=51,\r\n",
         0,
         "\xD0\x98\xD0\x92(D/L)\t51\n"},
        {"UTF-8 tab users",
         {"--users", "-"},
         "SQL\t\xD0\xB8\xD0\xB2\t1\t5\t03/15/99\t\tApp\tselect 1\t\t\t\t\td\tl\tWS1\r\n",
         0,
         "\xD0\x98\xD0\x92(D/L)\t5\n"},
        // Counted without a look at the lines, they are still cut as UTF-16.
        {"UTF-16 lines counted", {"--all", "--count", "-"}, utf16Log, 0, "2\n"},
        // Read as Windows-1252, the Cyrillic text is no longer found.
        {"chosen encoding",
         {"--encoding", "windows-1252", "--all", "--include", "\xD0\xB8", "-"},
         utf8Log,
         1,
         ""},
        {"chosen UTF-8 on bytes that are no UTF-8",
         {"--encoding", "utf-8", "--all", "--json", "-"},
         "a\xFF\r\n",
         0,
         "{\"line\":1,\"text\":\"a\xEF\xBF\xBD\"}\n"},
        {"unknown encoding", {"--encoding", "ebcdic", "-"}, utf8Log, 2, ""},
        // Expressions beyond the code page are taken in the log's encoding,
        // not first in Windows-1252 ("??" is no expression).
        {"regex beyond Windows-1252",
         {"--all", "--regex", "--include", "\xD0\x98\xD0\xB2", "--count", "-"},
         utf8Log,
         0,
         "1\n"},
        {"regex with a code point",
         {"--all", "--regex", "--encoding", "utf-8", "--include", "\\x{418}", "--count", "-"},
         utf8Log,
         0,
         "1\n"},
        {"Windows-1252 log",
         {"--all", "--regex", "--include", "\xC3\x9C", "--count", "-"},
         "-- \xDC\r\n",
         0,
         "1\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRun run = RunCommand(c.args, c.input);
        EXPECT_EQ(run.Status, c.status) << run.Err;
        EXPECT_EQ(run.Out, c.out);
    }
}

// A named file without a mark is read through before the pass, as the window
// reads it: bytes beyond ASCII after the first block still make it UTF-8, and
// a bad byte at its very end still makes it Windows-1252. A character cut in
// two by the check's reads stays one character.
TEST_F(FilterCommand, NamedFileIsCheckedWholeForUtf8)
{
    std::string asciiStart;
    for (int i = 0; i < 900'000; ++i)
        asciiStart += "select 1\r\n";
    // "Ив" starting one byte before the check's tenth read.
    const std::size_t boundary = std::size_t{9} << 20;
    asciiStart += std::string(boundary - 1 - asciiStart.size(), 'a') + "\xD0\x98\xD0\xB2\r\n";
    struct Case {
        const char *name;
        std::string bytes;
        std::string out;
        int status;
    };
    const Case cases[] = {
        {"UTF-8 after an ASCII first block", asciiStart, "1\n", 0},
        {"a bad byte at the end", asciiStart + "\xFF\r\n", "0\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRun run = RunCommand(
            {"--all", "--count", "--include", "\xD0\xB8\xD0\xB2", Log("big.log", c.bytes)});
        EXPECT_EQ(run.Out, c.out);
        EXPECT_EQ(run.Status, c.status) << run.Err;
    }
}

} // namespace
