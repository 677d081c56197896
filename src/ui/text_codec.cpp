/*
 * Converts between a log's bytes and QString, with utf8_ choosing between Qt's UTF-8 conversion
 * and a table lookup that maps one byte to one QChar.
 */
#include "text_codec.h"

#include "text/windows_1252.h"

namespace ui {

void TextCodec::AppendToQString(std::string_view bytes, QString &out) const
{
    if (utf8_) {
        out += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + static_cast<qsizetype>(bytes.size()));
    QChar *dst = out.data() + start;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(windows1252::CodePoint(static_cast<unsigned char>(bytes[i])));
}

QString TextCodec::ToQString(std::string_view bytes) const
{
    QString out;
    AppendToQString(bytes, out);
    return out;
}

std::string TextCodec::ToBytes(const QString &text) const
{
    if (utf8_)
        return text.toStdString();
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text)
        out += windows1252::ByteOf(c.unicode());
    return out;
}

// Counts QChars, not code points: in UTF-8 the 2 bytes of U+00E9 give 1, the 4 bytes of U+1F600
// give 2.
qsizetype TextCodec::CharCount(std::string_view bytes) const
{
    if (!utf8_)
        return static_cast<qsizetype>(bytes.size());
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).size();
}

} // namespace ui
