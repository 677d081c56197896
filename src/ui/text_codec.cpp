#include "text_codec.h"

#include "text/windows_1252.h"

namespace ui {

namespace {

// The window shows one log at a time, from the window's thread.
TextEncoding currentEncoding = TextEncoding::Windows1252;

bool IsUtf8()
{
    return currentEncoding != TextEncoding::Windows1252;
}

} // namespace

void SetTextEncoding(TextEncoding encoding)
{
    currentEncoding = encoding;
}

TextEncoding CurrentTextEncoding()
{
    return currentEncoding;
}

void AppendToQString(std::string_view bytes, QString &out)
{
    if (IsUtf8()) {
        out += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return;
    }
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
    if (IsUtf8())
        return text.toStdString();
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text)
        out += windows1252::ByteOf(c.unicode());
    return out;
}

qsizetype CharCount(std::string_view bytes)
{
    if (!IsUtf8())
        return static_cast<qsizetype>(bytes.size());
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).size();
}

} // namespace ui
