/*
 * Runs one call of the command-line filter, from its arguments to its exit status.
 * RunFilterCommand wraps the output descriptors in writers and leaves the work to Run, which
 * parses the arguments, opens the log as a stream or a store, and parses again if the log is not
 * UTF-8. Then one of three routes gives the result: a bare line count, a users tree collected from
 * blocks, or the full pass in Filter. Results gather in the output writer's buffer; errors travel
 * as exceptions, which Run turns into a message and a status.
 */
#include "filter_command.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <iterator>
#include <memory>
#include <new>

#include "command_output.h"
#include "filter_arguments.h"
#include "follow_input.h"
#include "log_input.h"
#include "output_writer.h"
#include "pass/found_total.h"
#include "records/option_boxes.h"
#include "result_formats.h"
#include "session/log_session.h"
#include "store/io_error.h"
#include "store/tab_delimited.h"
#include "summary/summary_pass.h"
#include "summary_output.h"
#include "users/users_collector.h"

namespace {

constexpr std::string_view kProgram = "sifterra-filter";

// Written out unchanged, so the rules it tells, such as --spid needing --user, must be kept in
// step by hand with the checks of the argument parser.
constexpr std::string_view kHelp = R"(Usage: sifterra-filter [OPTION]... FILE
Runs Sifterra's filter pass over a SQL Server trace log (FILE, or - for
standard input) and writes the lines that pass, as the window saves them.

Kinds of line (as the window's boxes; none given selects nothing):
  --select --update --insert --delete --create --drop --exec
  --grant --revoke --kill --set   statements that begin with the keyword
  --active --new --ended          active, new and ended connections
  --filter-start                  the start of the trace filter
  --comments                      comment lines, and each as the header of
                                  the line it precedes (text logs only)
  --all                           every line; clears the kinds before it,
                                  and a kind given after it clears it
  --reverse                       selects the lines of no kind given

Filters:
  --include TEXT     only lines that contain TEXT (case of a-z ignored)
  --exclude TEXT     no lines that contain TEXT
  --regex            --include and --exclude are regular expressions (RE2
                     syntax, case ignored, letters kept as given)
  --whole            whole statements: a statement written over several
                     lines is found, counted by --start-line and written
                     with all its lines; --grid and --json give a row per
                     event, with the whole statement as its Command. A
                     file is then read twice (indexed, then filtered), and
                     standard input or a pipe is held in memory
  --date TEXT        only lines of that date (the text within the date)
  --from TIME        only events at or after TIME: a date and time
                     (1999-03-15 08:00, or as the log writes dates) or a
                     time of day (08:00, 08:00:30.5) that holds every day
  --to TIME          only events before TIME; a statement's time is its
                     event's
  --encoding NAME    read the log as windows-1252, utf-8, utf-16le or
                     utf-16be; by default a byte order mark decides, else
                     a file of valid UTF-8 is UTF-8, any other Windows-1252;
                     a pipe is read once, so its first block (up to 8 MiB)
                     decides
  --user 'USER(DOMAIN/LOGIN)'  only that user's lines, as a node of the
                     window's Users tree filters them
  --spid ID          with --user: only that connection of the user
  --start-line N     pass over the first N lines found
  --limit N          stop after N lines, as "Stop on full box" stops the
                     window's pass
  --follow           as `tail -f`: at the log's end, wait for the lines
                     still being written to it and write those that pass
                     as each is finished, until Ctrl+C; a file cut short
                     is read again from its start (not with --whole,
                     --summary or standard input)

Output (one of them; by default the lines, each ending in CR LF, in the
log's encoding with its byte order mark, as the window saves them):
  --lf               end the lines with LF alone
  --grid             the grid's fourteen columns (the last four duration,
                     CPU, reads and writes) as tab-separated values, with a
                     header line (tab-delimited logs only)
  --json             one JSON object per line or row, with its line number
                     (UTF-8 whatever the log's encoding)
  --count            the number of lines found
  --users            the Users tree: a user and a connection ID per line
  --summary          the statements that pass (whole statements, every one
                     from the first), grouped by their text less literals,
                     comments, spacing and letter case: a header row, then
                     a row per group of count share first last users
                     connections top_user duration duration_mean
                     duration_max cpu reads writes statement example, as
                     tab-separated values (with --json, one object per
                     group); most frequent first. For a tab-delimited log
                     cpu, reads and writes each come with their _mean and
                     _max after them
  --sort COLUMN      with --summary: by that column (numbers most first)
  --timeline         events over time, as TSV with the header
                     start, events, selected: a row per bucket
  --bucket LENGTH    with --timeline: the bucket (30s, 1m, 2h, 1d); by
                     default the one that draws the log in at most 300

  --help             this text
  --version          the version

Exit status: 0 when lines were found, 1 when none were, 2 on an error.
)";

void WriteCount(std::int64_t count, OutputWriter &out)
{
    // The longest 64-bit count has 19 digits and perhaps a sign, so to_chars has room enough and
    // its error code needs no look.
    char number[24];
    const auto end = std::to_chars(number, number + sizeof number, count).ptr;
    out.Write({number, static_cast<std::size_t>(end - number)});
    out.Write("\n");
}

// A row per bucket from the first event to the last; events without a
// readable time are told on standard error.
void WriteTimeline(const TimelineCounts &counts, std::optional<std::int64_t> bucketMs,
                   OutputWriter &out, OutputWriter &err)
{
    if (counts.Unreadable() > 0)
        err.Write(std::string(kProgram) + ": " + std::to_string(counts.Unreadable()) +
                  " events without a readable time\n");
    std::string &buffer = out.Buffer();
    buffer += "start\tevents\tselected\n";
    // With no readable event time there is no span to divide, and the header line is the whole
    // output.
    if (const auto first = counts.First()) {
        const auto last = counts.Last();
        // Without --bucket the width follows from the log's span in milliseconds: events from
        // 08:00 to 09:00 pass 3600000 to ChooseBucket.
        const std::int64_t bucket = bucketMs ? *bucketMs : ChooseBucket(last->Ms - first->Ms);
        for (const TimelineBar &bar : counts.Bars(*first, *last, bucket)) {
            buffer += FormatEventTime(bar.Start);
            buffer += '\t';
            buffer += std::to_string(bar.Events);
            buffer += '\t';
            buffer += std::to_string(bar.Selected);
            buffer += '\n';
            // Offered after each row, so that the buffer does not grow with the number of buckets:
            // 30s over one day already makes about 2880 rows.
            out.FlushIfFull();
        }
    }
}

void WriteUsers(const UsersTree &users, OutputWriter &out)
{
    std::string &buffer = out.Buffer();
    for (const UsersTree::User &user : users.Users()) {
        // A user without connections still gets a row, the text alone with no tab. A user with two
        // connections gets two rows, each repeating the user's text.
        if (user.Ids.empty()) {
            formats::AppendTsvField(user.Text, buffer);
            buffer += '\n';
        }
        for (const std::string &id : user.Ids) {
            formats::AppendTsvField(user.Text, buffer);
            buffer += '\t';
            formats::AppendTsvField(id, buffer);
            buffer += '\n';
        }
        out.FlushIfFull();
    }
}

// Only the number of lines found is asked for, and every line is found:
// the count needs neither the lines' encoding nor their form.
bool CountsEveryLine(const FilterArguments &command)
{
    // --limit rules the shortcut out because CountLines is given no limit: for --limit 5 on a log
    // of 100 lines the answer is 5, which the pass finds by stopping.
    return command.Format == OutputFormat::Count && !command.Limit &&
           EveryLinePasses(PassOptions(command.Options, command.Selection));
}

bool WriteLineCount(CommandInput &stream, OutputWriter &out)
{
    const std::int64_t count = CountLines(stream, std::atomic<bool>(false));
    // A count of a log changed meanwhile is no longer the log's.
    stream.CheckUnchanged();
    // Comes after the check, which throws on a changed log, so that no outdated number is written.
    // An empty log writes 0 and returns false.
    WriteCount(count, out);
    return count > 0;
}

// The Users tree of a log read once, as the window's import reads it: on a
// second core, while this one reads the blocks. Only a tab-delimited log,
// or one whose letters are ASCII, gives the tree that way (UsersCollector).
bool CollectsUsers(const FilterArguments &command)
{
    // This depends on the command alone, so Run can ask it as soon as the stream is open, and
    // again together with CanCollectUsers when it picks the route.
    return command.Format == OutputFormat::Users && !command.Options.WholeChk && !command.Follow;
}

// Looks at the log itself, so it needs an open stream. When neither condition holds, Run falls
// back to Filter, which builds the same kind of tree during a pass.
bool CanCollectUsers(CommandInput &stream)
{
    return IsTabDelimited(stream.FirstLineHead()) ||
           LetterCaseOf(stream.Encoding()) == LetterCase::Ascii;
}

bool WriteCollectedUsers(CommandInput &stream, OutputWriter &out)
{
    UsersCollector collector;
    // Declared after the collector and so destroyed before it, also when NextBlock throws: the
    // release still finds the collector alive.
    const ObserverRelease release(&collector);
    while (const LineBlock *block = stream.NextBlock())
        collector.Take(*block);
    UsersTree users;
    // The tree is filled only here, after the last block has been taken. The check for a changed
    // log follows before any row is written, so a changed log ends in an error and not in a tree.
    collector.Finish(LetterCaseOf(stream.Encoding()), users);
    stream.CheckUnchanged();
    WriteUsers(users, out);
    return !users.Empty();
}

// Runs the pass over the log, streamed or in a store, and writes its
// results; returns whether any were found.
bool Filter(const FilterArguments &command, CommandInput *stream, std::shared_ptr<LogLines> store,
            const std::string &logName, OutputWriter &out, OutputWriter &err)
{
    LogSession session;
    // A null stream means that the log is in the store. The session takes over this function's
    // share of the store, so the lines are reached through session.Lines() from here on.
    if (stream)
        session.OpenStream(*stream, stream->Encoding(), stream->FirstLineHead());
    else
        session.Open(std::move(store));
    const bool grid = session.GridMode();
    // Whether the log has a grid is known only once the session is open, so this cannot be refused
    // with the other usage errors.
    if (command.Format == OutputFormat::Grid && !grid)
        throw IoError(logName + ": a text trace log has no grid; --grid needs a tab-delimited log");

    PassOptions options{command.Options, command.Selection};
    // The window clears "Comments" for a tab-delimited log, and the command
    // has no box to fill.
    options.Filter.CommentsChk = options.Filter.CommentsChk && !grid;
    options.Filter.ScreenStopChk = false;

    const bool hadMark = stream ? stream->HadMark() : session.Lines().HadMark();
    // The output keeps a reference to this list, so the list is declared first and outlives it.
    FilteredLines filtered;
    CommandOutput output(command, session.Encoding(), hadMark, filtered, out);
    // Must be set before the pass runs, since the counts written below are those gathered during
    // it.
    session.Times().CountTimeline = command.Format == OutputFormat::Timeline;
    StatementSummary summary;
    // The inner try ends a pass that --limit cut short. That is no error: what was written stands,
    // and the check for a changed log and the results still follow. The outer try sorts the I/O
    // errors by whether their message needs the log's name.
    try {
        try {
            if (command.Summary) {
                // The summary pass is not given the output; its groups collect in the summary and
                // are written after the pass.
                RunSummaryPass(session.PassOver(filtered, false), options, summary);
            } else {
                // The tree is asked for only when it is the result; it is read from
                // session.Users() after the pass.
                PassContext context =
                    session.PassOver(filtered, command.Format == OutputFormat::Users);
                context.TellEventHeaders = output.NeedsEventHeaders(grid);
                // Written before the pass starts, so the header is the first line and appears even
                // when no row passes.
                if (command.Format == OutputFormat::Grid)
                    output.WriteGridHeader();
                FilterPass(std::move(context), options, output).Run();
            }
        } catch (const LimitReached &) {
        }
        // Counts of a log changed meanwhile are no longer the log's.
        if (stream)
            stream->CheckUnchanged();
        else
            session.Lines().CheckUnchanged();
    } catch (const OutputError &) {
        // This handler has to stand before the one for IoError, or a failed write could be
        // reported under the log's name.
        throw;
    } catch (const IoError &e) {
        // A stream's reads name the log already; a store's rereads do not.
        if (stream)
            throw;
        // Made a string_view so that the texts are compared, where two plain pointers would
        // compare addresses.
        const std::string_view reason = e.what() == std::string_view(kLogFileChanged)
                                            ? kLogChangedWhileRead
                                            : std::string_view(e.what());
        throw IoError(logName + ": " + std::string(reason));
    }
    if (command.Summary) {
        // The groups are written one at a time, in the order of their numbers.
        std::vector<std::uint32_t> order = summary.ByCount();
        // The order holds only the numbers of the groups, so sorting leaves the groups in place.
        // Without --sort the order of ByCount stands.
        if (command.SortBy)
            SortSummary(summary, order, *command.SortBy);
        WriteSummary(summary, order, SummaryColumnsOf(grid), command.Format == OutputFormat::Json,
                     session.Encoding(), out);
        // Returns before the formats below are looked at: for a summary, Format only chooses
        // between TSV and JSON. Without a group, nothing was found.
        return !order.empty();
    }
    // For the count, users and timeline formats the output wrote nothing during the pass; their
    // results are made here from what it gathered. A count of 0 is written too, and the last
    // return then tells that nothing was found.
    if (command.Format == OutputFormat::Count)
        WriteCount(output.Written(), out);
    if (command.Format == OutputFormat::Users) {
        WriteUsers(session.Users(), out);
        // Found means that the tree has users, whether or not any line passed the filter.
        return !session.Users().Empty();
    }
    if (command.Format == OutputFormat::Timeline) {
        WriteTimeline(session.Times().Counts, command.BucketMs, out, err);
        // Rows can have been written and the result still be false, when the log has events but
        // none was selected.
        return session.Times().Counts.Selected() > 0;
    }
    return output.Written() > 0;
}

// Leaves the flush to others: RunFilterCommand flushes at the end, and a caller whose message must
// not wait flushes itself.
void Report(OutputWriter &err, std::string_view message)
{
    err.Write(kProgram);
    err.Write(": ");
    err.Write(message);
    err.Write("\n");
}

// Lines are asked for, but no kind picks any and --reverse does not turn
// that round.
bool AsksForNoLine(const FilterArguments &command)
{
    const FilterOptions &o = command.Options;
    // The tree needs no selected line, --all picks every line, and --reverse without a kind turns
    // nothing into everything.
    if (command.Format == OutputFormat::Users || o.AllChk || o.RevChk)
        return false;
    // The table also holds boxes that are no kinds, such as --all, so a ticked box counts only
    // when IsKindBox agrees.
    return std::none_of(std::begin(kOptionBoxes), std::end(kOptionBoxes),
                        [&](const OptionBox &box) { return IsKindBox(box) && o.*box.Field; });
}

int Run(std::span<const std::string> args, int in, int outFd, OutputWriter &out, OutputWriter &err)
{
    FilterArguments command;
    try {
        // The texts as given, in UTF-8, until the log's encoding is known.
        command = ParseFilterArguments(args, TextEncoding::Utf8);
    } catch (const UsageError &e) {
        Report(err, e.what());
        err.Write("Try 'sifterra-filter --help' for more information.\n");
        return kCommandFailed;
    }
    // The parser skips its checks of the whole command line for these two, so LogName may be empty
    // and nothing below may run.
    if (command.Help || command.Version) {
        try {
            out.Write(command.Help ? kHelp : "sifterra-filter " SIFTERRA_VERSION "\n");
            // Flushed inside the try, so that a failed write gives a message and the error status
            // instead of success.
            out.Flush();
            return kLinesFound;
        } catch (const IoError &e) {
            Report(err, e.what());
            return kCommandFailed;
        }
    }

    const std::string logName = command.LogName == "-" ? kStandardInputName : command.LogName;
    // Tested before anything is read or written, since a pass that writes into its own log would
    // change what it reads.
    if (OutputIsTheLog(command.LogName, in, outFd)) {
        Report(err, logName + ": input file is also the output");
        return kCommandFailed;
    }
    // Whole statements read lines again, so their log is kept in a store
    // (the summary's too);
    // any other pass streams it.
    std::unique_ptr<CommandInput> stream;
    // The try below sets either stream or store and leaves the other null; later code tells the
    // two cases apart by stream.
    std::shared_ptr<LogLines> store;
    if (command.Follow)
        StopFollowingOnInterrupt();
    try {
        if (command.Options.WholeChk || command.Summary)
            store = ReadCommandInput(command.LogName, in, command.Encoding);
        else
            stream = std::make_unique<CommandInput>(
                command.LogName, in, command.Encoding, [&out] { out.Flush(); },
                command.Follow ? std::function<void()>([&err, &logName] {
                    // The callback refers to err and logName, which both outlive the stream. It
                    // flushes at once because following may go on for long. Without --follow an
                    // empty function is passed instead.
                    Report(err, logName + ": file truncated");
                    err.Flush();
                })
                               : std::function<void()>());
        if (stream && CollectsUsers(command))
            stream->ReadWithoutReadAhead();
    } catch (const IoError &e) {
        Report(err, logName + ": " + e.what());
        return kCommandFailed;
    }
    try {
        // A bare count matches no text, so it takes UTF-8 below and skips the second parse.
        const bool countsLines = stream && CountsEveryLine(command);
        // The texts are matched in the log's encoding. They parsed once
        // already, so they parse again, but an expression may say no more
        // in a code page than in UTF-8.
        const TextEncoding encoding = countsLines ? TextEncoding::Utf8
                                      : stream    ? stream->Encoding()
                                                  : store->Encoding();
        // Parses the original arguments again rather than converting the parsed texts. For a
        // Windows-1252 log an "é" given as the UTF-8 bytes C3 A9 becomes the single byte E9, as
        // the log has it.
        if (encoding != TextEncoding::Utf8)
            command = ParseFilterArguments(args, encoding);
        // The first route that fits is taken, and Filter takes whatever is left. The store is
        // passed as a copy of the shared pointer, so it can still be asked about a hidden rest
        // after Filter has moved its own copy into the session.
        bool found = false;
        if (countsLines)
            found = WriteLineCount(*stream, out);
        else if (stream && CollectsUsers(command) && CanCollectUsers(*stream))
            found = WriteCollectedUsers(*stream, out);
        else
            found = Filter(command, stream.get(), store, logName, out, err);
        // Flushed before the notes below, so that the results go out first and a failed last write
        // still ends in the error status.
        out.Flush();
        // Not an error: the lines before it are the log, as the window reads it.
        if (const auto hidden = stream ? stream->HiddenByCtrlZ() : store->HiddenByCtrlZ())
            Report(err, logName + ": " + CtrlZMessage(hidden->first, hidden->second));
        // The pass found nothing, as the window would: say why.
        if (AsksForNoLine(command))
            Report(err, "no kind of line given: add --all or a kind");
        // The notes above do not change the status, which tells only whether something was found.
        return found ? kLinesFound : kNoLinesFound;
    } catch (const IoError &e) {
        // No name is added here, unlike in the handler for opening the log: Filter has put it in
        // for a store, and a stream's reads carry it already.
        Report(err, e.what());
        return kCommandFailed;
    } catch (const BadTimeText &e) {
        // The pass reads --from and --to against the log's order of dates, so a bad time shows
        // only after the log is open.
        Report(err, e.what());
        return kCommandFailed;
    } catch (const std::bad_alloc &) {
        Report(err, logName + ": Not enough memory to filter the log");
        return kCommandFailed;
    } catch (const UsageError &e) {
        Report(err, e.what());
        return kCommandFailed;
    }
}

} // namespace

int RunFilterCommand(std::span<const std::string> args, int in, int out, int err)
{
    OutputWriter output(out, "standard output");
    OutputWriter errors(err, "standard error");
    const int status = Run(args, in, out, output, errors);
    try {
        // Report does not flush, so the messages of every way out of Run are sent here.
        errors.Flush();
    } catch (const IoError &) {
        // Nowhere left to report to; the status tells.
    }
    return status;
}
