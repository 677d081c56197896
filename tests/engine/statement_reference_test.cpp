// Whole statements against a plain implementation, on logs of the project's
// generator (many statements over several lines), with blank lines and "go"
// lines of other shapes put in, and many option sets.
#include "options_helpers.h"
#include "pass_harness.h"
#include "random_picks.h"
#include "statements.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

// Has the generator write a log into a temporary directory and returns its lines without their
// line ends, some of them altered. Seed and random together decide the result, so a failing round
// can be repeated.
std::vector<std::string> GeneratedLines(bool tab, unsigned seed, std::mt19937 &random)
{
    TempDir dir;
    const std::string path = dir.File("trace.log");
    const std::string command = std::string(GEN_TRACE_LOG) + " --form " + (tab ? "tab" : "text") +
                                " --size 24K --seed " + std::to_string(seed) +
                                " --users 6 --spids 8 --multiline-share 0.6 --comment-share 0.1"
                                " -o " +
                                path;
    // Throws because a gtest ASSERT can only be used in a function that returns void.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the generator failed: " + command);
    const std::string bytes = ReadBytes(path);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        // The last line needs its CRLF too, since the next line is taken to start two bytes after
        // the place found here.
        const std::size_t end = bytes.find("\r\n", at);
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
        // Shapes the generator does not write.
        const unsigned shape = random() % 40;
        // About one line in 40 gets a blank line after it, either empty or made of spaces and a
        // tab. In the text form a go line has the same chance of turning into "GO 2" or "  Go",
        // which still end a statement.
        if (shape == 0)
            lines.emplace_back(random() % 2 ? "" : "  \t");
        else if (shape == 1 && !tab && text::Trim(lines.back()) == "go")
            lines.back() = random() % 2 ? "GO 2" : "  Go";
    }
    return lines;
}

PassSetup RandomSetup(std::mt19937 &random, const std::vector<std::string> &lines, bool tab)
{
    PassSetup s;
    s.Grid = tab;
    s.Lines = lines;
    static const char *const boxNames[] = {
        "INSERT", "UPDATE", "SELECT", "CREATE", "DROP", "EXEC",  "KILL",     "GRANT", "REVOKE",
        "SET",    "DELETE", "Active", "New",    "End",  "Start", "Comments", "All",   "Rev"};
    std::string names = "Whole NoStop ";
    for (const char *name : boxNames)
        if (random() % 4 == 0)
            names += std::string(name) + " ";
    s.Options = Boxes(names);
    if (tab)
        s.Options.CommentsChk = false;
    // The repeated empty entries are weights: three picks in ten leave a text filter off, and two
    // in five the date filter.
    static const std::vector<std::string> texts = {
        "", "", "", "TITLES", "ORDER_ID", "WHERE", "SA(", "CONNECTION", "GO", "'"};
    static const std::vector<std::string> dates = {"", "", "08:00", "03/15/99 08:0", "08:01:1"};
    s.Options.IncludeText = Pick(random, texts);
    s.Options.ExcludeText = Pick(random, texts);
    s.Options.DateText = Pick(random, dates);
    // Two rounds in three begin at the first statement; the others draw a start from 0 to 19.
    s.Options.StartLine = random() % 3 ? 0 : static_cast<std::int32_t>(random() % 20);
    // Half the rounds have no user, a quarter pick a user and a quarter pick connection 1 of
    // another user.
    switch (random() % 4) {
    case 0:
        s.Selection = TreeSelection{"sa(CORP/sa)", "", false};
        break;
    case 1:
        s.Selection = TreeSelection{"1", "EVE_OWEN(CORP/EVE_OWEN)", true};
        break;
    default:
        break;
    }
    // Half the rounds read in blocks of 1 to 4096 bytes, so that block ends fall at many different
    // places in the lines.
    s.ReadSize = random() % 2 ? BlockReader::kReadSize : 1 + random() % 4096;
    return s;
}

reference::WholeOutput Reference(const PassSetup &s)
{
    reference::WholeInput in;
    in.Lines = s.Lines;
    in.Grid = s.Grid;
    in.Options = s.Options;
    if (s.Selection) {
        // The reference takes user and connection apart, while the tree gives the picked node and
        // its parent: for a connection the parent is the user, and for a user the node itself is.
        in.User = s.Selection->HasParent ? s.Selection->ParentText : s.Selection->Text;
        in.Spid = s.Selection->HasParent ? s.Selection->Text : "";
    }
    in.Record = s.Record;
    return reference::WholeStatements(in);
}

void CompareWithReference(bool tab, unsigned seed, int rounds)
{
    std::mt19937 random(seed);
    std::vector<std::string> lines;
    // 160 rounds make four logs with 40 option sets each; with seed 21 the generator gets 21000,
    // 21040, 21080 and 21120.
    for (int round = 0; round < rounds; ++round) {
        // A few logs, many option sets on each.
        if (round % 40 == 0)
            lines = GeneratedLines(tab, seed * 1000 + static_cast<unsigned>(round), random);
        const PassSetup setup = RandomSetup(random, lines, tab);
        const reference::WholeOutput want = Reference(setup);
        const PassResult got = RunPass(setup);
        // Compared quietly first, so that the single checks and the options are printed for a bad
        // round alone. FAIL then returns, which ends the comparison at the first such round.
        const bool same = got.Text == want.Text && got.Grid == want.Grid &&
                          got.Filtered == want.Filtered && got.Entered == want.Filtered &&
                          got.Found == want.Found && got.Shown == want.Shown &&
                          got.Record == want.Record;
        if (!same) {
            EXPECT_EQ(got.Text, want.Text);
            EXPECT_EQ(got.Grid, want.Grid);
            EXPECT_EQ(got.Filtered, want.Filtered);
            EXPECT_EQ(got.Entered, want.Filtered) << "the lines told as entered";
            EXPECT_EQ(got.Found, want.Found);
            EXPECT_EQ(got.Shown, want.Shown);
            EXPECT_EQ(got.Record, want.Record);
            FAIL() << "round " << round << ", options '" << setup.Options.IncludeText << "' '"
                   << setup.Options.ExcludeText << "' '" << setup.Options.DateText << "' start "
                   << setup.Options.StartLine << (setup.Selection ? " with a user" : "");
        }
    }
}

TEST(StatementPassReference, TextForm)
{
    CompareWithReference(false, 21, 160);
}

TEST(StatementPassReference, TabForm)
{
    CompareWithReference(true, 22, 160);
}

} // namespace
