#include "text_codec.h"

#include "windows_1252.h"

namespace ui {

void AppendToQString(std::string_view bytes, QString &out)
{
    const qsizetype start = out.size();
    out.resize(start + static_cast<qsizetype>(bytes.size()));
    QChar *dst = out.data() + start;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(windows1252::CodePoint(static_cast<unsigned char>(bytes[i])));
}

QString ToQString(std::string_view bytes)
{
    QString out;
    AppendToQString(bytes, out);
    return out;
}

std::string ToBytes(const QString &text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text)
        out += windows1252::ByteOf(c.unicode());
    return out;
}

} // namespace ui
