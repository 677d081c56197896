/*
 * Computes, from whole copies of the text, the results that the engine's tests compare with.
 * SplitRecord fills a record, and its upper-case columns then feed the users key, the user filter
 * and the classification. ClassifyLine prepares its subject here but leaves the decision to the
 * engine's classifier. The UTF-16 conversion and the two line readers stand apart and need no
 * record.
 */
#include "reference.h"

#include <iterator>
#include <vector>

#include "plain_text.h"

namespace reference {

std::int64_t Find(std::string_view needle, std::string_view haystack)
{
    // A search for an empty text succeeds at offset 0, which would come out as position 1.
    if (needle.empty())
        return 0;
    const auto at = haystack.find(needle);
    return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

// Field by field, each rest cut to the 2000 characters after its tab.
void SplitRecord(std::string_view LineText, TraceRecord &record)
{
    constexpr std::size_t kRestLimit = 2000;
    std::string_view rest = LineText;
    // Stops once nothing is left, so the empty field after a last tab is not written: "A\t" sets
    // column 0 and leaves column 1 as it was. In "A\t\tB" the empty middle field is written, since
    // text still follows it.
    for (std::size_t field = 0; !rest.empty(); ++field) {
        const std::size_t tab = rest.find('\t');
        const std::string value(rest.substr(0, tab));
        // The first field has no length limit. After its tab at most 2000 characters remain, so
        // the cuts at later tabs take nothing more away.
        rest =
            tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1, kRestLimit);
        // A field that is not shown still counts, so the fields behind it keep their places.
        if (field >= std::size(kColumnOfField) || kColumnOfField[field] < 0)
            continue;
        record.RecordCols[kColumnOfField[field]] = value;
        record.RecordColsUpper[kColumnOfField[field]] = plain::Upper(value);
    }
}

std::string RecordUserKey(const TraceRecord &record)
{
    const auto &cols = record.RecordColsUpper;
    std::string key = "USER=" + cols[kDbUserCol] + "(" + cols[kDomainCol];
    // Without a Terminal Id the key names the user alone, and only up to the domain.
    if (cols[kTerminalIdCol].empty())
        return key;
    return key + "/" + cols[kLoginIdCol] + ")SPID=" + cols[kIdCol] + ",";
}

bool MatchesRecord(const UsersSelection &selection, const TraceRecord &record)
{
    const auto &cols = record.RecordColsUpper;
    const std::string label =
        cols[kDbUserCol] + "(" + cols[kDomainCol] + "/" + cols[kLoginIdCol] + ")";
    const std::string &user = selection.SelectedUser();
    const std::string &spid = selection.SelectedSpid();
    // The empty user is ruled out first, because find would report an empty text as present in any
    // label. An empty ID means a whole user is selected, and then any ID passes.
    if (user.empty() || label.find(user) == std::string::npos)
        return false;
    return spid.empty() || cols[kIdCol].find(spid) != std::string::npos;
}

bool MatchesComment(const UsersSelection &selection, std::string_view UpperText)
{
    const std::string &user = selection.SelectedUser();
    const std::string &spid = selection.SelectedSpid();
    // UpperText must already be upper-cased, as the selection's texts are.
    if (user.empty() || UpperText.find("USER=" + user) == std::string_view::npos)
        return false;
    return spid.empty() || UpperText.find("SPID=" + spid) != std::string_view::npos;
}

LineClass ClassifyLine(const FilterOptions &options, bool GridMode, const LineView &line,
                       const TraceRecord &record, ClassifyState &state)
{
    // The grid form reads the Command column, so the line must have been split into the record
    // beforehand.
    const std::string subject =
        GridMode ? record.RecordColsUpper[kCommandCol] : plain::Upper(std::string(line.LineText));
    return ::ClassifyLine(options, GridMode, line, subject, record.RecordColsUpper[kTypeCol],
                          state);
}

namespace {

// Writes one to four bytes by the size of the value: 0x438 gives D0 B8. Surrogates would be
// encoded like any other three-byte value, so the caller has to replace them first.
void AppendCodePoint(std::uint32_t c, std::string &out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::vector<std::uint32_t> units;
    // Takes whole pairs of bytes; an odd last byte is left for the check at the end.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        units.push_back(bigEndian ? first << 8 | second : second << 8 | first);
    }
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t unit = units[i];
        const bool lead = unit >= 0xD800 && unit <= 0xDBFF;
        const bool trailNext =
            i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        if (lead && trailNext) {
            // Each half adds ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The trailing half is then skipped, or it would be written again as a lone one.
            AppendCodePoint(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Replaces one unit alone, so whatever follows a lone lead is still decoded by itself.
            AppendCodePoint(0xFFFD, out);
        } else {
            AppendCodePoint(unit, out);
        }
    }
    if (bytes.size() % 2 != 0)
        AppendCodePoint(0xFFFD, out);
    return out;
}

std::vector<std::string> AllLines(const LogLines &log)
{
    std::vector<std::string> lines;
    const std::unique_ptr<LineSource> source = log.ReadFrom(0);
    while (const LineBlock *block = source->NextBlock())
        for (std::int64_t line = block->FirstLine(); line < block->EndLine(); ++line)
            lines.emplace_back(block->Line(line));
    return lines;
}

std::vector<std::string> LinesOf(std::string_view text)
{
    // Cutting at Ctrl+Z comes first, so bytes behind it have no say in which line end is chosen.
    text = text.substr(0, text.find('\x1a'));
    const std::string_view first = text.substr(0, 64 << 10);
    // The choice holds for the whole text. With LF chosen, a CR met after the first 64 KiB stays
    // in its line as an ordinary character.
    const bool lf = first.find('\n') != first.npos && first.find('\r') == first.npos;
    const char end = lf ? '\n' : '\r';
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != end) {
            line += text[i];
            open = true;
            continue;
        }
        lines.push_back(line);
        line.clear();
        open = false;
        if (!lf && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    // Text without a line end still makes a last line, but a final line end adds none: "a\n" gives
    // one line, "a\n\n" gives "a" and an empty one.
    if (open)
        lines.push_back(line);
    return lines;
}

} // namespace reference
