/*
 * Turns a log's lines back into bytes of its own encoding: the constructors settle encoding and
 * mark, and Append copies or converts each line.
 */
#include "results/saved_encoding.h"

#include "text/utf16_text.h"

SavedForm::SavedForm(const LogLines *log)
    : encoding_(log ? log->Encoding() : TextEncoding::Windows1252),
      mark_(log && (log->HadMark() || IsUtf16(encoding_)))
{
}

SavedForm::SavedForm(TextEncoding encoding, bool hadMark)
    : encoding_(encoding), mark_(hadMark || IsUtf16(encoding))
{
}

void SavedForm::Append(std::string_view line, std::string_view lineEnd, std::string &out) const
{
    if (!Transcodes()) {
        out += line;
        out += lineEnd;
        return;
    }
    // The line end is converted too, so that both share one byte order.
    const bool bigEndian = encoding_ == TextEncoding::Utf16Be;
    AppendUtf16(line, bigEndian, out);
    AppendUtf16(lineEnd, bigEndian, out);
}
