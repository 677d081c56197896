#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

// Where the engine's 8-bit text meets Qt's strings, for one log: its lines are
// Windows-1252, or UTF-8 for a UTF-8 or UTF-16 log (whose lines the engine
// holds as UTF-8). Each view converts with the codec of the log it shows.
namespace ui {

class TextCodec {
public:
    TextCodec() = default;
    explicit TextCodec(TextEncoding encoding) : utf8_(encoding != TextEncoding::Windows1252) {}

    // Bytes that are no valid UTF-8 show as U+FFFD.
    QString ToQString(std::string_view bytes) const;
    void AppendToQString(std::string_view bytes, QString &out) const;
    // Windows-1252: characters outside the code page become "?".
    std::string ToBytes(const QString &text) const;
    // The characters that the bytes before a character's start show as.
    qsizetype CharCount(std::string_view bytes) const;

    bool operator==(const TextCodec &) const = default;

private:
    bool utf8_ = false;
};

} // namespace ui
