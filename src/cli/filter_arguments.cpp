#include "filter_arguments.h"

#include <cerrno>
#include <iconv.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pass/line_matcher.h"
#include "records/option_boxes.h"
#include "text/byte_text.h"
#include "text/utf8_check.h"
#include "text/windows_1252.h"
#include "time/timeline_counts.h"

namespace {

const OptionBox *FindBox(std::string_view option)
{
    for (const OptionBox &box : kOptionBoxes)
        if (!box.LongOption.empty() && box.LongOption == option)
            return &box;
    return nullptr;
}

// A box checked as the window checks it: "All" clears the kind boxes, the
// kinds and "Reverse logic?" clear "All"; a box that is checked already
// changes nothing.
void Tick(FilterOptions &options, const OptionBox &box)
{
    if (options.*box.Field)
        return;
    options.*box.Field = true;
    if (ClearsAll(box))
        options.AllChk = false;
    if (box.Role != BoxRole::All)
        return;
    for (const OptionBox &other : kOptionBoxes)
        if (IsKindBox(other))
            options.*other.Field = false;
}

// Arguments come in the terminal's UTF-8. For a Windows-1252 log a text that
// is valid UTF-8 is turned into the log's bytes, as the window turns what is
// typed; any other text is taken byte for byte. A UTF-8 or UTF-16 log reads
// as UTF-8: the text stays as it is.
std::string LogBytes(std::string_view arg, TextEncoding log)
{
    if (log != TextEncoding::Windows1252)
        return std::string(arg);
    std::string out;
    for (std::size_t at = 0; at < arg.size();) {
        const long code = NextCodePoint(arg, at);
        if (code < 0)
            return std::string(arg);
        out += windows1252::ByteOf(static_cast<char32_t>(code));
    }
    return out;
}

std::string BoxText(std::string_view arg, TextEncoding log)
{
    return text::UpperCase(LogBytes(arg, log));
}

// A count of lines, read by the rules of the window's start line box (blanks
// before it, "$" for hexadecimal), from `least` on.
std::int32_t ParseLines(const std::string &name, const std::string &value, std::int32_t least)
{
    const auto number = text::ParseInt32(value);
    if (!number || *number < least)
        throw UsageError(name + " needs a whole number of lines from " + std::to_string(least) +
                         " to 2147483647, not '" + value + "'");
    return *number;
}

EncodingChoice ParseEncoding(const std::string &value)
{
    if (value == "detect")
        return std::nullopt;
    if (const auto encoding = EncodingNamed(value))
        return encoding;
    throw UsageError("--encoding takes windows-1252, utf-8, utf-16le, utf-16be or detect, not '" +
                     value + "'");
}

// The options taken one at a time; those with a value take the next argument
// or the text after "=".
class Parser {
public:
    Parser(std::span<const std::string> args, TextEncoding log) : args_(args), log_(log) {}

    FilterArguments Parse()
    {
        bool optionsEnded = false;
        for (next_ = 0; next_ < args_.size();) {
            const std::string &arg = args_[next_++];
            if (optionsEnded || arg == "-" || !arg.starts_with("-"))
                operands_.push_back(arg);
            else if (arg == "--")
                optionsEnded = true;
            else
                TakeOption(arg);
        }
        if (!line_.Help && !line_.Version)
            Complete();
        return line_;
    }

private:
    void TakeOption(const std::string &arg)
    {
        if (!arg.starts_with("--"))
            throw UsageError("unknown option '" + arg + "'");
        const std::size_t equals = arg.find('=');
        name_ = arg.substr(0, equals);
        inlineValue_.reset();
        if (equals != std::string::npos)
            inlineValue_ = arg.substr(equals + 1);

        if (const OptionBox *box = FindBox(name_)) {
            NoValue();
            Tick(line_.Options, *box);
        } else if (name_ == "--include") {
            line_.Options.IncludeText = LogBytes(Value(), log_);
        } else if (name_ == "--exclude") {
            line_.Options.ExcludeText = LogBytes(Value(), log_);
        } else if (name_ == "--date") {
            line_.Options.DateText = BoxText(Value(), log_);
        } else if (TakeTimeOption()) {
        } else if (name_ == "--encoding") {
            line_.Encoding = ParseEncoding(Value());
        } else if (name_ == "--user") {
            user_ = LogBytes(Value(), log_);
        } else if (name_ == "--spid") {
            spid_ = LogBytes(Value(), log_);
        } else if (name_ == "--start-line") {
            line_.Options.StartLine = ParseLines(name_, Value(), 0);
        } else if (name_ == "--limit") {
            line_.Limit = ParseLines(name_, Value(), 1);
        } else if (name_ == "--sort") {
            line_.SortBy = ParseSortColumn(Value());
        } else if (const auto format = FormatOf(name_)) {
            NoValue();
            if (formatGiven_ && line_.Format != *format)
                throw UsageError(
                    "only one of --grid, --json, --count, --users and --timeline can be given");
            formatGiven_ = true;
            line_.Format = *format;
        } else if (bool FilterArguments::*flag = FlagOf(name_)) {
            NoValue();
            line_.*flag = true;
        } else {
            throw UsageError("unknown option '" + name_ + "'");
        }
    }

    // The time range and the timeline's bucket. The range is read against
    // the log's order of dates, by the pass.
    bool TakeTimeOption()
    {
        if (name_ == "--from" || name_ == "--to") {
            (name_ == "--from" ? line_.Options.FromText : line_.Options.ToText) = Value();
        } else if (name_ == "--bucket") {
            const std::string &value = Value();
            line_.BucketMs = ReadBucket(value);
            if (!line_.BucketMs)
                throw UsageError("--bucket takes a length such as 30s, 1m, 2h or 1d, not '" +
                                 value + "'");
        } else {
            return false;
        }
        return true;
    }

    // What only the whole command line tells.
    void Complete()
    {
        if (line_.BucketMs && line_.Format != OutputFormat::Timeline)
            throw UsageError("--bucket needs --timeline");
        CompleteMatchTexts(line_.Options, log_);
        if (spid_ && !user_)
            throw UsageError("--spid needs --user");
        if (line_.SortBy && !line_.Summary)
            throw UsageError("--sort needs --summary");
        if (line_.Summary && formatGiven_ && line_.Format != OutputFormat::Json)
            throw UsageError("--summary is written as TSV, or with --json as JSON");
        if (user_)
            line_.Selection =
                spid_ ? TreeSelection{*spid_, *user_, true} : TreeSelection{*user_, "", false};
        if (operands_.empty())
            throw UsageError("no log file given (- reads standard input)");
        if (operands_.size() > 1)
            throw UsageError("one log file at a time, not '" + operands_[0] + "' and '" +
                             operands_[1] + "'");
        line_.LogName = operands_[0];
        // Whole statements and the summary read the log twice; standard
        // input has no file to look at again.
        if (line_.Follow && (line_.Options.WholeChk || line_.Summary))
            throw UsageError("--follow cannot be given with --whole or --summary");
        if (line_.Follow && line_.LogName == "-")
            throw UsageError("--follow needs a log file, not standard input");
    }

    // As the window's boxes hold them: upper case, unless they are regular
    // expressions, whose letters keep their meaning (\d is not \D).
    static void CompleteMatchTexts(FilterOptions &options, TextEncoding log)
    {
        const std::pair<std::string *, const char *> texts[] = {
            {&options.IncludeText, "--include"}, {&options.ExcludeText, "--exclude"}};
        for (const auto &[text, name] : texts) {
            if (!options.RegexChk) {
                *text = text::UpperCase(*text);
                continue;
            }
            try {
                LineMatcher(*text, true, LetterCaseOf(log));
            } catch (const InvalidExpression &e) {
                throw UsageError(std::string(name) + " " + e.what());
            }
        }
    }

    static bool FilterArguments::*FlagOf(std::string_view name)
    {
        if (name == "--lf")
            return &FilterArguments::BareLineFeeds;
        if (name == "--summary")
            return &FilterArguments::Summary;
        if (name == "--follow")
            return &FilterArguments::Follow;
        if (name == "--help")
            return &FilterArguments::Help;
        if (name == "--version")
            return &FilterArguments::Version;
        return nullptr;
    }

    static std::optional<OutputFormat> FormatOf(std::string_view name)
    {
        if (name == "--grid")
            return OutputFormat::Grid;
        if (name == "--json")
            return OutputFormat::Json;
        if (name == "--count")
            return OutputFormat::Count;
        if (name == "--users")
            return OutputFormat::Users;
        if (name == "--timeline")
            return OutputFormat::Timeline;
        return std::nullopt;
    }

    void NoValue() const
    {
        if (inlineValue_)
            throw UsageError("option '" + name_ + "' takes no value");
    }

    const std::string &Value()
    {
        if (inlineValue_)
            return *inlineValue_;
        if (next_ == args_.size())
            throw UsageError("option '" + name_ + "' needs a value");
        return args_[next_++];
    }

    static SummaryColumn ParseSortColumn(const std::string &value)
    {
        if (const auto column = SummaryColumnNamed(value))
            return *column;
        throw UsageError("--sort: no summary column '" + value + "'");
    }

    std::span<const std::string> args_;
    TextEncoding log_;
    std::size_t next_ = 0;
    std::vector<std::string> operands_;
    std::optional<std::string> user_, spid_;
    bool formatGiven_ = false;
    std::string name_;
    std::optional<std::string> inlineValue_;
    FilterArguments line_;
};

} // namespace

FilterArguments ParseFilterArguments(std::span<const std::string> args, TextEncoding log)
{
    return Parser(args, log).Parse();
}

std::vector<std::string> ArgumentsInUtf8(std::vector<std::string> args, const char *codeset)
{
    const std::string_view from(codeset ? codeset : "");
    // ASCII is the C locale's, where a terminal's UTF-8 is passed through.
    if (from.empty() || from == "UTF-8" || from == "ANSI_X3.4-1968")
        return args;
    const iconv_t convert = ::iconv_open("UTF-8", codeset);
    if (convert == reinterpret_cast<iconv_t>(-1))
        return args;
    for (std::string &arg : args) {
        std::string out(arg.size() * 4, '\0');
        char *in = arg.data();
        std::size_t inLeft = arg.size();
        char *to = out.data();
        std::size_t outLeft = out.size();
        ::iconv(convert, nullptr, nullptr, nullptr, nullptr);
        if (::iconv(convert, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1))
            continue;
        out.resize(out.size() - outLeft);
        arg = std::move(out);
    }
    ::iconv_close(convert);
    return args;
}
