#pragma once

#include <QString>
#include <string>
#include <string_view>

// The one place where the engine's 8-bit text meets Qt's strings. Logs are
// read as Windows-1252.
namespace ui {

QString ToQString(std::string_view bytes);
void AppendToQString(std::string_view bytes, QString &out);
// Characters outside the code page become "?".
std::string ToBytes(const QString &text);

} // namespace ui
