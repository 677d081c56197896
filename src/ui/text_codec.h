#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

// The one place where the engine's 8-bit text meets Qt's strings. Text is
// read in the encoding of the log in hand: Windows-1252, or UTF-8 for a
// UTF-8 or UTF-16 log (whose lines the engine holds as UTF-8).
namespace ui {

// Set at each import; every conversion below follows it.
void SetTextEncoding(TextEncoding encoding);
TextEncoding CurrentTextEncoding();

// Bytes that are no valid UTF-8 show as U+FFFD.
QString ToQString(std::string_view bytes);
void AppendToQString(std::string_view bytes, QString &out);
// Windows-1252: characters outside the code page become "?".
std::string ToBytes(const QString &text);
// The characters that the bytes before a character's start show as.
qsizetype CharCount(std::string_view bytes);

} // namespace ui
