// Times one engine operation on a log file and prints one RESULT line:
//
//   RESULT op=NAME form=text|tab bytes=N lines=N seconds=S cpu_s=C lines_per_s=R
//          max_rss_kb=K ...
//
// Each run measures a single operation, so the process's peak resident size
// (getrusage) belongs to that operation. Operations other than "import" read
// the log first; only the operation itself is timed.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

#include "pass/filter_pass.h"
#include "records/line_classifier.h"
#include "records/option_boxes.h"
#include "records/trace_record.h"
#include "reference.h"
#include "results/results_file.h"
#include "store/io_error.h"
#include "store/log_reader.h"
#include "text/byte_text.h"
#include "users/users_tree.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// User plus system time of this process, in seconds.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall-clock and CPU time of one operation: the machine may be shared, and
// CPU time shows how much of the wall time was spent waiting for a core.
class Stopwatch {
public:
    Stopwatch() : wall_(Clock::now()), cpu_(CpuSeconds()) {}
    double Wall() const { return SecondsSince(wall_); }
    double Cpu() const { return CpuSeconds() - cpu_; }

private:
    Clock::time_point wall_;
    double cpu_;
};

long MaxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Args {
    std::string op;
    std::string file;
    std::string form; // "", "text" or "tab"
    FilterOptions options;
    std::string user;
    std::string spid;
    bool buildUsers = false;
    bool digest = false;
    bool eager = false;
    std::string save; // results file written after the pass
    std::int64_t capacity = 10000;
    bool timeline = false;
};

[[noreturn]] void Usage()
{
    std::fprintf(stderr,
                 "usage: sifterra_bench import FILE\n"
                 "       sifterra_bench classify FILE [--form text|tab] [--eager]\n"
                 "       sifterra_bench users FILE [--form text|tab]\n"
                 "       sifterra_bench pass FILE [--form text|tab] [BOX...]\n"
                 "                      [--include TEXT] [--exclude TEXT]\n"
                 "                      [--date TEXT] [--start-line N] [--user TEXT [--spid ID]]\n"
                 "                      [--build-users] [--stop [--capacity LINES]] [--digest]\n"
                 "                      [--save RESULTS_FILE]\n"
                 "                      [--from TIME] [--to TIME] [--timeline]\n"
                 "Boxes: --select --update --insert --delete --create --drop --exec\n"
                 "--grant --revoke --kill --set --active --new --ended --filter-start\n"
                 "--comments --all --reverse --regex --whole. Texts are taken as the\n"
                 "option boxes would hold them (upper case). --digest prints a digest of\n"
                 "what the pass showed (lines, rows, record, tree), to compare builds.\n");
    std::exit(2);
}

// Ticks the option box whose command-line switch `arg` is.
bool SetBox(std::string_view arg, FilterOptions &options)
{
    for (const OptionBox &box : kOptionBoxes) {
        if (!box.LongOption.empty() && box.LongOption == arg) {
            options.*box.Field = true;
            return true;
        }
    }
    return false;
}

Args ParseArgs(int argc, char **argv)
{
    if (argc < 3)
        Usage();
    Args a;
    // "Stop on full box" starts cleared here: a pass over the whole log.
    a.options.ScreenStopChk = false;
    a.op = argv[1];
    a.file = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage();
            return argv[++i];
        };
        if (SetBox(arg, a.options))
            continue;
        if (arg == "--form")
            a.form = value();
        else if (arg == "--stop")
            a.options.ScreenStopChk = true;
        else if (arg == "--include")
            a.options.IncludeText = value();
        else if (arg == "--from")
            a.options.FromText = value();
        else if (arg == "--to")
            a.options.ToText = value();
        else if (arg == "--timeline")
            a.timeline = true;
        else if (arg == "--exclude")
            a.options.ExcludeText = value();
        else if (arg == "--date")
            a.options.DateText = value();
        else if (arg == "--start-line")
            a.options.StartLine =
                static_cast<std::int32_t>(std::strtol(value().c_str(), nullptr, 10));
        else if (arg == "--user")
            a.user = value();
        else if (arg == "--spid")
            a.spid = value();
        else if (arg == "--build-users")
            a.buildUsers = true;
        else if (arg == "--digest")
            a.digest = true;
        else if (arg == "--eager")
            a.eager = true;
        else if (arg == "--save")
            a.save = value();
        else if (arg == "--capacity")
            a.capacity = std::strtoll(value().c_str(), nullptr, 10);
        else
            Usage();
    }
    if (!a.form.empty() && a.form != "text" && a.form != "tab")
        Usage();
    return a;
}

// The window's test for the tab-delimited form: a tab among the first 20
// characters of the first line.
bool LooksTabDelimited(const LogLines &log)
{
    return log.FirstLineHead().find('\t') != std::string::npos;
}

struct Result {
    std::string op;
    bool grid = false;
    std::uint64_t bytes = 0;
    std::int64_t lines = 0;
    double seconds = 0;
    double cpu = 0;
    std::string extra;
};

void Print(const Result &r)
{
    const double rate = r.seconds > 0 ? static_cast<double>(r.lines) / r.seconds : 0;
    std::printf("RESULT op=%s form=%s bytes=%llu lines=%lld seconds=%.4f cpu_s=%.4f "
                "lines_per_s=%.0f max_rss_kb=%ld%s\n",
                r.op.c_str(), r.grid ? "tab" : "text", static_cast<unsigned long long>(r.bytes),
                static_cast<long long>(r.lines), r.seconds, r.cpu, rate, MaxRssKb(),
                r.extra.c_str());
}

std::shared_ptr<LogLines> Import(const std::string &file, Result &r)
{
    const Stopwatch watch;
    // The window's progress callback costs a call per block; keep it.
    std::uint64_t lastSeen = 0;
    auto log = ReadLogFile(file, [&](std::uint64_t read) {
        lastSeen = read;
        return true;
    });
    r.seconds = watch.Wall();
    r.cpu = watch.Cpu();
    return log;
}

FilterOptions ClassifyOptions()
{
    // Every kind box, so that each line goes through all the prefix and
    // event tests.
    FilterOptions o;
    for (const OptionBox &box : kOptionBoxes)
        if (IsKindBox(box))
            o.*box.Field = true;
    return o;
}

// Classifies every line. The default is the way a pass does it: trim, find
// the fields up to "Command" (tab-delimited form) and classify on the raw
// texts, compared as upper case. With `eager`, every line is also upper-cased
// and fully split into the record (reference::SplitRecord), the classic preparation.
void Classify(const LogLines &log, bool grid, bool eager, Result &r)
{
    const FilterOptions options = ClassifyOptions();
    TraceRecord record;
    RecordLayout layout;
    std::string_view command;
    std::string_view type;
    ClassifyState state;
    LineView view;
    std::int64_t selected = 0;
    std::int64_t comments = 0;

    const Stopwatch watch;
    const std::unique_ptr<LineSource> lines = log.ReadFrom(0);
    for (const LineBlock *block; (block = lines->NextBlock()) != nullptr;) {
        for (std::int64_t i = block->FirstLine(); i < block->EndLine(); ++i) {
            view.Line = i;
            view.LineText = text::Trim(block->Line(i));
            LineClass c;
            if (eager) {
                if (grid)
                    reference::SplitRecord(view.LineText, record);
                c = reference::ClassifyLine(options, grid, view, record, state);
            } else if (grid) {
                layout.Scan(view.LineText, RecordLayout::kFieldsToCommand);
                if (layout.Present() >> kCommandCol & 1u)
                    command = layout.Column(kCommandCol);
                if (layout.Present() >> kTypeCol & 1u)
                    type = layout.Column(kTypeCol);
                c = ClassifyLine(options, true, view, command, type, state);
            } else {
                c = ClassifyLine(options, false, view, view.LineText, {}, state);
            }
            selected += c.Selected;
            comments += c.IsComment;
            if (!c.IsComment)
                state.PendingComment = {};
        }
    }
    r.seconds = watch.Wall();
    r.cpu = watch.Cpu();
    r.extra = " selected=" + std::to_string(selected) + " comments=" + std::to_string(comments);
}

// FNV-1a over what a pass shows, so that two builds can be checked to show
// the same lines, rows and tree.
class Digest {
public:
    void Add(std::string_view bytes)
    {
        for (const char c : bytes)
            value_ = (value_ ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
        value_ = (value_ ^ 0xFF) * 0x100000001b3u; // an end mark, so that "ab","c" != "a","bc"
    }
    void Add(std::int64_t number) { Add(std::to_string(number)); }
    void Add(const TraceRecord &record)
    {
        for (const auto &column : record.RecordCols)
            Add(column);
        for (const auto &column : record.RecordColsUpper)
            Add(column);
    }
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325u;
};

// A window that shows nothing: the text box takes lines up to `capacity`
// (0: without limit), the grid takes every row. With `digest` it keeps a
// digest of what it was shown, which costs time of its own.
class NullOutput : public PassOutput {
public:
    NullOutput(std::int64_t capacity, bool digest) : capacity_(capacity), digesting_(digest) {}
    // A capacity stops the pass once the box is full, or the grid at 500
    // rows, as "Stop on full box" does in the window.
    Taken AddTextLine(std::int64_t, std::string_view line) override
    {
        if (digesting_)
            digest_.Add(line);
        if (capacity_ > 0 && lines_ >= capacity_)
            return Taken::Stop;
        ++lines_;
        return Taken::Shown;
    }
    Taken AddGridRow(const TraceRecord &record, const LineView &) override
    {
        const std::int64_t row = ++rows_;
        if (digesting_) {
            digest_.Add(row);
            digest_.Add(record);
        }
        return capacity_ > 0 && row + 1 > 500 ? Taken::Stop : Taken::Shown;
    }
    void ShowFoundCount(std::int64_t count) override
    {
        if (digesting_)
            digest_.Add(count);
    }
    Pause OfferPause() override { return Pause::Continue; }

    Digest digest_;

private:
    std::int64_t lines_ = 0;
    std::int64_t rows_ = 0;
    std::int64_t capacity_;
    bool digesting_;
};

void RunPass(const std::shared_ptr<LogLines> &log, bool grid, const Args &a, Result &r)
{
    NullOutput output(a.options.ScreenStopChk ? a.capacity : 0, a.digest);

    TraceRecord record;
    UsersTree users;
    FilteredLines filtered;
    PassOptions options{a.options};
    if (!a.user.empty())
        options.Selection =
            a.spid.empty() ? TreeSelection{a.user, "", false} : TreeSelection{a.spid, a.user, true};
    PassContext ctx{log, grid, a.buildUsers, record, users, filtered};
    LogTimes times;
    times.CountTimeline = a.timeline;
    ctx.Times = &times;
    FilterPass pass(ctx, options, output);

    const Stopwatch watch;
    pass.Run();
    r.seconds = watch.Wall();
    r.cpu = watch.Cpu();

    if (!a.save.empty()) {
        ResultsFile results(a.save);
        results.WriteAndCommit(filtered);
        r.extra += " saved_s=" + std::to_string(watch.Wall() - r.seconds);
    }
    if (a.timeline)
        r.extra += " events=" + std::to_string(times.Counts.Events()) +
                   " selected=" + std::to_string(times.Counts.Selected());
    r.extra += " found=" + std::to_string(pass.FoundCount()) +
               " shown=" + std::to_string(pass.ShownCount()) +
               " filtered=" + std::to_string(filtered.Count());
    if (a.buildUsers) {
        std::size_t ids = 0;
        for (const auto &user : users.Users())
            ids += user.Ids.size();
        r.extra += " users=" + std::to_string(users.Users().size()) + " ids=" + std::to_string(ids);
    }
    if (a.digest) {
        Digest &digest = output.digest_;
        digest.Add(record);
        filtered.ForEachText([&](std::string_view line) { digest.Add(line); });
        for (const auto &user : users.Users()) {
            digest.Add(user.Text);
            for (const auto &id : user.Ids)
                digest.Add(id);
        }
        char hex[20];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest.Value()));
        r.extra += std::string(" digest=") + hex;
    }
}

} // namespace

int main(int argc, char **argv)
{
    const Args a = ParseArgs(argc, argv);
    Result r;
    r.op = a.op;
    r.bytes = FileSizeOf(a.file);
    try {
        Result imported;
        const auto log = Import(a.file, imported);
        r.lines = log->Count();
        r.grid = a.form.empty() ? LooksTabDelimited(*log) : a.form == "tab";
        if (a.op == "import") {
            r.seconds = imported.seconds;
            r.cpu = imported.cpu;
        } else if (a.op == "classify") {
            Classify(*log, r.grid, a.eager, r);
        } else if (a.op == "users") {
            // The pass that follows an import: no box checked, the tree built.
            Args users;
            users.options.ScreenStopChk = false;
            users.buildUsers = true;
            RunPass(log, r.grid, users, r);
        } else if (a.op == "pass") {
            RunPass(log, r.grid, a, r);
        } else {
            Usage();
        }
        if (a.op != "import")
            r.extra += " import_s=" + std::to_string(imported.seconds);
    } catch (const IoError &e) {
        std::fprintf(stderr, "sifterra_bench: %s: %s\n", a.file.c_str(), e.what());
        return 1;
    }
    Print(r);
    return 0;
}
