/*
 * Drives the main window as a user would: a log is written to the test's folder, its name typed
 * and Import pressed, and results are read back from the window or from a saved file. File dialogs
 * are answered from the fake's queue, which has to be filled before the click that opens them. A
 * missing menu item or unwritable log ends the program through qFatal.
 */
#include "form_fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "text_codec.h"

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read>";
    return file.readAll();
}

QStringList FormFixture::FilteredLines() const
{
    QStringList lines;
    const auto &filtered = form->Filtered();
    for (std::int64_t i = 0; i < filtered.Count(); ++i)
        lines << ui::TextCodec(form->Log().Encoding()).ToQString(filtered[i]);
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

void FormFixture::ResultsMenuClick(QWidget *area, const char *action) const
{
    QTest::mouseClick(area, Qt::RightButton, {}, QPoint(10, 10));
    auto *menu = Get<QMenu>("ResultsMenu");
    QTRY_VERIFY(menu->isVisible());
    QAction *item = menu->findChild<QAction *>(action);
    if (!item)
        qFatal("no menu item named %s", action);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

int FormFixture::InAPause(const QByteArray &block, const std::function<void()> &start,
                          const std::function<void()> &action) const
{
    // The log doubles from 100,000 blocks to 12,800,000, eight sizes at most, so a fast machine
    // also reaches a pass long enough to pause.
    for (int times = 100000; times <= 12800000; times *= 2) {
        QByteArray log;
        log.reserve(block.size() * times);
        for (int i = 0; i < times; ++i)
            log += block;
        Import(WriteLog("long.log", log));
        bool ran = false;
        // Queued before `start`, so it runs at the first chance the pass gives to events. Visible
        // results mean that no pass is under way, and `action` is left out.
        QTimer::singleShot(0, form.get(), [&] {
            if (Results()->isVisible() || Grid()->isVisible())
                return;
            ran = true;
            action();
        });
        start();
        // A pass too short to pause leaves the call waiting: it comes to
        // nothing here.
        QCoreApplication::processEvents();
        if (ran)
            return times;
    }
    qFatal("no pass was long enough to let events run");
}

QByteArray FormFixture::SaveThrough(const char *button, const QString &name)
{
    const QString path = dir.filePath(name);
    dialogs.FileAnswers = {path};
    Click(button);
    return ReadAll(path);
}
