#include "summary/summary_pass.h"

#include <charconv>

#include "records/line_classifier.h"
#include "records/statement_lines.h"
#include "text/byte_text.h"
#include "text/letter_case.h"
#include "time/event_header.h"
#include "users/users_tree.h"

namespace {

// Fields 8 to 11 of a tab-delimited event.
constexpr int kFirstMetricField = 8;

// A summary groups whole statements, all of them.
PassOptions SummaryOptions(PassOptions options)
{
    options.Filter.WholeChk = true;
    options.Filter.StartLine = 0;
    options.Filter.ScreenStopChk = false;
    return options;
}

} // namespace

SummaryCollector::SummaryCollector(StatementSummary &summary, bool gridMode, LetterCase letters,
                                   PauseOffer offerPause)
    : summary_(summary), gridMode_(gridMode), letters_(letters), offerPause_(std::move(offerPause))
{
}

// A statement's lines come in a row; a comment or "go" line, or a line that
// does not follow the last, begins afresh, so the lines kept never outgrow
// one statement.
void SummaryCollector::EnterLine(std::int64_t line, std::string_view text)
{
    const bool comment = !gridMode_ && IsCommentLine(text);
    if (comment) {
        lastComment_.assign(text);
        lastCommentLine_ = line;
    }
    const bool apart =
        line != lastLine_ + 1 || comment || (!gridMode_ && statement_lines::IsGoLine(text));
    if (apart || firstLine_ < 0) {
        lines_.clear();
        firstLine_ = line;
    } else {
        lines_ += '\n';
    }
    lines_ += text;
    lastLine_ = line;
}

PassOutput::Taken SummaryCollector::AddGridRow(const TraceRecord &record, const LineView &)
{
    record_ = &record;
    return Taken::Shown;
}

void SummaryCollector::EndStatement(std::int64_t first, std::int64_t, std::string_view header)
{
    // Lines entered before the statement, such as its header, are not its own.
    std::string_view lines = lines_;
    for (std::int64_t line = firstLine_; line < first && !lines.empty(); ++line) {
        const std::size_t end = lines.find('\n');
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    StatementFacts facts;
    if (gridMode_) {
        // The pass writes a statement's grid row before it ends it.
        if (record_)
            TakeRecord(facts);
        ReadMetrics(lines, facts);
    } else {
        facts.Text = text::Trim(lines);
        // A comment line that passed is no header to the pass, but it still
        // tells who ran the statement.
        const bool commentBefore = lastCommentLine_ >= 0 && lastCommentLine_ < first;
        TakeHeader(header.empty() && commentBefore ? lastComment_ : header, facts);
    }
    // An event without a command is no statement.
    if (!facts.Text.empty())
        summary_.Add(facts);
    lines_.clear();
    firstLine_ = -1;
    lastCommentLine_ = -1;
}

void SummaryCollector::TakeHeader(std::string_view header, StatementFacts &facts)
{
    const EventHeaderFields fields = ReadEventHeader(header, upper_, letters_);
    facts.Date = fields.Date;
    facts.User = fields.User;
    facts.Connection = fields.Connection;
}

void SummaryCollector::TakeRecord(StatementFacts &facts)
{
    const auto &cols = record_->RecordCols;
    facts.Text = cols[kCommandCol];
    facts.Date = cols[kDateTimeCol];
    std::array<std::string_view, kGridColumns> columns;
    for (int column = 0; column < kGridColumns; ++column)
        columns[column] = cols[column];
    BuildRecordUserKey(columns, key_, letters_);
    facts.User = UserTextOf(key_).value_or(std::string_view());
    facts.Connection = ConnectionIdOf(key_).value_or(std::string_view());
}

// The event's lines are one text: the "Command" may run over several lines,
// the fields after it stand on its last.
void SummaryCollector::ReadMetrics(std::string_view event, StatementFacts &facts) const
{
    std::size_t start = 0;
    for (int field = 0; field < kFirstMetricField + kSummaryMetrics; ++field) {
        const std::size_t tab = event.find('\t', start);
        if (field >= kFirstMetricField) {
            const std::string_view value = text::Trim(event.substr(start, tab - start));
            const int m = field - kFirstMetricField;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), facts.Metrics[m]);
            if (!value.empty() && error == std::errc() && end == value.data() + value.size())
                facts.MetricsPresent |= 1u << m;
        }
        if (tab == std::string_view::npos)
            return;
        start = tab + 1;
    }
}

void RunSummaryPass(PassContext context, const PassOptions &options, StatementSummary &summary,
                    SummaryCollector::PauseOffer offerPause)
{
    const LetterCase letters = context.Log ? context.Log->Letters() : context.StreamLetters;
    SummaryCollector collector(summary, context.GridMode, letters, std::move(offerPause));
    FilterPass(std::move(context), SummaryOptions(options), collector).Run();
}
