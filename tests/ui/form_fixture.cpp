#include "form_fixture.h"

#include <QFile>
#include <QLineEdit>

#include "text_codec.h"

QStringList FormFixture::FilteredLines() const
{
    QStringList lines;
    const auto &filtered = form->Filtered();
    for (std::int64_t i = 0; i < filtered.Count(); ++i)
        lines << ui::ToQString(filtered[i]);
    return lines;
}

QString FormFixture::WriteLog(const char *name, const QByteArray &bytes) const
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void FormFixture::Import(const QString &path) const
{
    Get<QLineEdit>("Filename")->setText(path);
    Click("ImportBtn");
}
