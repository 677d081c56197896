// The pass's fast path. When a line can pass only by holding the include
// text, or no line can pass at all, and a line that does not pass leaves
// nothing behind for the lines after it, the pass looks only at the lines
// that hold the text, or at none.
#include "pass/filter_pass.h"

#include <algorithm>
#include <iterator>

#include "pass/pass_pace.h"
#include "records/option_boxes.h"
#include "text/byte_text.h"

// What a line that does not pass may leave behind, and when it matters: the
// pending comment (headers, the end step), the header verdict (the text form's
// user and date filters), the Users tree. The record's columns are caught up
// from the lines passed over (Columns, CatchUpHead).
bool FilterPass::CanSkipLines() const
{
    const bool headerRule =
        !ctx_.GridMode && (judge_.UserFilterInForce() || !options_.DateText.empty());
    return !judge_.Include().Empty() && !ctx_.BuildUsers && !options_.CommentsChk && !headerRule &&
           !times_.InUse() && !ctx_.TellEventHeaders;
}

// No box picks any line, and Reverse does not turn that round: as after an
// import with nothing ticked. Then no line is worth a look but those the pass
// must handle.
bool FilterPass::NoLineCanPass() const
{
    if (options_.AllChk || options_.RevChk || ctx_.BuildUsers || times_.Counting())
        return false;
    return std::none_of(
        std::begin(kOptionBoxes), std::end(kOptionBoxes),
        [&](const OptionBox &box) { return IsKindBox(box) && options_.*box.Field; });
}

// Nothing to find, and nothing that the lines leave behind is unknown: a
// comment line can be shown at the end only with "Comments" ticked, and the
// record's end the import worked out.
bool FilterPass::NeedsNoLine() const
{
    return noLineCanPass_ && !ctx_.Stream && (!ctx_.GridMode || ctx_.LogEnd);
}

// The next line to handle in the block: one that may hold a text the include
// needs (LineMatcher::RequiredTexts), or one that must be handled whatever it
// holds. Those are the lines at which the pass offers a pause, so the window
// stays as responsive as without the search, and the block's last line, so
// that the record leaves the block as its last line left it.
std::int64_t FilterPass::NextLineWorthALook() const
{
    constexpr std::int64_t kPauseMask = kPauseEvery - 1;
    const std::int64_t mustHandle = std::min(next_ | kPauseMask, block_->EndLine() - 1);
    return noLineCanPass_ ? mustHandle : skip_.NextCandidate(*block_, next_, mustHandle);
}

// Tab-delimited form: the "Command" and "Type" columns as the lines passed
// over since the last one prepared left them; the latest line that has each
// counts.
void FilterPass::CatchUpHead(std::int64_t line)
{
    unsigned missing = 1u << kCommandCol | 1u << kTypeCol;
    RecordLayout layout;
    for (std::int64_t passed = line - 1; passed >= nextPrepared_ && missing != 0; --passed) {
        layout.Scan(text::Trim(block_->Line(passed)), RecordLayout::kFieldsToCommand);
        for (const int column : {kCommandCol, kTypeCol}) {
            const unsigned bit = 1u << column;
            if ((missing & bit) && (layout.Present() & bit)) {
                head_[column == kTypeCol] = layout.Column(column);
                headFromLog_ |= bit;
                missing &= ~bit;
            }
        }
    }
}
