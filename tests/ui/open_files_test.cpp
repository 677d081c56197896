// Logs that reach the window from outside: a file named on the command line
// and a file dropped on the window or on one of its edit boxes.
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "command_line.h"
#include "form_fixture.h"

class OpenFilesTest : public QObject {
    Q_OBJECT

private slots:
    void commandLineFileIsImportedOnceTheWindowRuns();
    void missingCommandLineFileIsReported();
    void dropImports_data();
    void dropImports();
    void onlyOneLocalFileIsTaken_data();
    void onlyOneLocalFileIsTaken();
    void textDroppedOnAnEditBoxStaysText();
};

namespace {

const QByteArray kLog = "-- 03/15/99 New Connection (SPID=7, USER=sa(X/sa))\r\n"
                        "select * from t\r\n";

QMimeData *FileData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << (p.contains("://") ? QUrl(p) : QUrl::fromLocalFile(p));
    data->setUrls(urls);
    // File managers offer the names as text too; an edit box would take that.
    data->setText(paths.join('\n'));
    return data;
}

// Sends a drag entering and a drop to `target`; true when the drop was taken.
bool DragAndDrop(QWidget *target, const QMimeData *data)
{
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

void OpenFilesTest::commandLineFileIsImportedOnceTheWindowRuns()
{
    FormFixture f;
    f.WriteLog("trace.log", kLog);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(f.dir.path()));
    const CommandLine line = ParseCommandLine({"sifterra", "trace.log"});
    QDir::setCurrent(before);

    f.SetChecked("AllChk", true);
    f.form->OpenLogFile(line.LogFile);
    // The name shows, and the results' name follows it, at once; the import
    // waits for the event loop.
    QCOMPARE(f.Get<QLineEdit>("Filename")->text(), f.dir.filePath("trace.log"));
    QCOMPARE(f.form->OutputName(), f.dir.filePath("trace_output.txt"));
    QCOMPARE(f.form->PassCount(), 0);
    QTRY_COMPARE(f.Panel(0), QString("2 lines in log"));
    QCOMPARE(f.ResultLines().size(), 2);
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void OpenFilesTest::missingCommandLineFileIsReported()
{
    FormFixture f;
    const QString missing = f.dir.filePath("missing.log");
    f.form->OpenLogFile(missing);
    QTRY_COMPARE(f.dialogs.Errors, QStringList{"Cannot open log file \"" + missing +
                                               "\": No such file or directory."});
    QCOMPARE(f.Panel(0), QString());
    // Still usable afterwards.
    f.Import(f.WriteLog("t.log", kLog));
    QCOMPARE(f.Panel(0), QString("2 lines in log"));
}

void OpenFilesTest::dropImports_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("the window") << "";
    QTest::newRow("the name box") << "Filename";
    QTest::newRow("the include box") << "IncludeText";
}

void OpenFilesTest::dropImports()
{
    QFETCH(QString, target);
    FormFixture f;
    auto *name = f.Get<QLineEdit>("Filename");
    name->setText("/old/other.log");
    const QString log = f.WriteLog("dropped.log", kLog);
    QWidget *onto =
        target.isEmpty() ? static_cast<QWidget *>(f.form.get()) : f.Get(qPrintable(target));
    const std::unique_ptr<QMimeData> data(FileData({log}));

    QVERIFY(DragAndDrop(onto, data.get()));
    QCOMPARE(name->text(), log);
    QCOMPARE(f.form->OutputName(), f.dir.filePath("dropped_output.txt"));
    QTRY_COMPARE(f.Panel(0), QString("2 lines in log"));
    QCOMPARE(f.form->Log().Count(), 2);
    QCOMPARE(f.Get<QLineEdit>("IncludeText")->text(), QString());
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void OpenFilesTest::onlyOneLocalFileIsTaken_data()
{
    // Names in the test's folder; a trailing "/" makes a folder.
    QTest::addColumn<QStringList>("names");
    QTest::newRow("two files") << QStringList{"a.log", "b.log"};
    QTest::newRow("a folder") << QStringList{"folder/"};
    QTest::newRow("a remote file") << QStringList{"https://example.invalid/a.log"};
}

void OpenFilesTest::onlyOneLocalFileIsTaken()
{
    QFETCH(QStringList, names);
    FormFixture f;
    QStringList paths;
    for (const QString &n : names) {
        if (n.contains("://"))
            paths << n;
        else if (n.endsWith('/'))
            paths << (QDir(f.dir.path()).mkpath(n), f.dir.filePath(n.chopped(1)));
        else
            paths << f.WriteLog(qPrintable(n), kLog);
    }
    const std::unique_ptr<QMimeData> data(FileData(paths));
    auto *name = f.Get<QLineEdit>("Filename");
    // Refused on the window and on an edit box alike, where the names would
    // otherwise be taken as text.
    QVERIFY(!DragAndDrop(f.form.get(), data.get()));
    QVERIFY(!DragAndDrop(name, data.get()));
    QCOMPARE(name->text(), QString());
    QCoreApplication::processEvents();
    QCOMPARE(f.form->PassCount(), 0);
}

void OpenFilesTest::textDroppedOnAnEditBoxStaysText()
{
    FormFixture f;
    QMimeData data;
    data.setText("where");
    auto *include = f.Get<QLineEdit>("IncludeText");
    DragAndDrop(include, &data);
    // Kept as dropped, shown in upper case.
    QCOMPARE(include->text(), QString("where"));
    QCOMPARE(include->font().capitalization(), QFont::AllUppercase);
    QCOMPARE(f.form->PassCount(), 0);
}

QTEST_MAIN(OpenFilesTest)
#include "open_files_test.moc"
