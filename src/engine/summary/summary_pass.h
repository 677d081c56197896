#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pass/filter_pass.h"
#include "summary/statement_summary.h"

// Takes the statements that a pass with whole statements finds into a
// summary. Text form: the statement's lines, its date, user and connection
// from the comment line that heads it. Tab form: the event's record, whose
// "Command" is the whole statement, and fields 8 to 11 of the event.
class SummaryCollector : public PassOutput {
public:
    using PauseOffer = std::function<Pause()>;

    SummaryCollector(StatementSummary &summary, bool gridMode, LetterCase letters,
                     PauseOffer offerPause = {});

    void EnterLine(std::int64_t line, std::string_view text) override;
    Taken AddTextLine(std::int64_t, std::string_view) override { return Taken::Shown; }
    Taken AddGridRow(const TraceRecord &record, const LineView &line) override;
    void EndStatement(std::int64_t first, std::int64_t end, std::string_view header) override;
    void ShowFoundCount(std::int64_t) override {}
    Pause OfferPause() override { return offerPause_ ? offerPause_() : Pause::Continue; }

private:
    void TakeHeader(std::string_view header, StatementFacts &facts);
    void TakeRecord(StatementFacts &facts);
    void ReadMetrics(std::string_view event, StatementFacts &facts) const;

    StatementSummary &summary_;
    bool gridMode_;
    LetterCase letters_;
    PauseOffer offerPause_;
    // The lines entered since the last statement, joined by line feeds, and
    // the number of the first.
    std::string lines_;
    std::int64_t firstLine_ = -1;
    std::int64_t lastLine_ = -1;
    // Tab form: the record of the last grid row, which stays as it is until
    // its statement ends.
    const TraceRecord *record_ = nullptr;
    // Text form: the last comment line entered, the header of a statement
    // when the comment lines pass themselves.
    std::string lastComment_;
    std::int64_t lastCommentLine_ = -1;
    std::string key_;
    std::string upper_;
};

// The statements the options select (whole statements, all of them from the
// first, whatever "Whole", the start line and "Stop on full box" say),
// grouped into `summary`. Throws OperationCancelled when `offerPause` says so.
void RunSummaryPass(PassContext context, const PassOptions &options, StatementSummary &summary,
                    SummaryCollector::PauseOffer offerPause = {});
