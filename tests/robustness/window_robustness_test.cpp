// The window on hostile input, failing files and full disks: an error that
// says what happened, nothing lost, and the window goes on working.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <sys/mount.h>
#include <unistd.h>

#include "form_fixture.h"

// Drives the whole window through bad logs, failing saves, memory limits and interruptions, and
// checks panels, result box, error dialogs and disk afterwards. Each test builds its own
// FormFixture, so no state passes between them; a slot ending in _data supplies the rows for the
// test of the same name. Dialog answers are queued before the click that asks for them, and
// WhileWarning changes the disk while the question is open. DuringImport and the fixture's
// InAPause run an action in the middle of an operation.
class WindowRobustnessTest : public QObject {
    Q_OBJECT

private slots:
    void binaryAndHugeLinesImport();
    void failedReadKeepsTheWindowAsItWas();
    void saveFailuresKeepTheOldFile_data();
    void saveFailuresKeepTheOldFile();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void bigLogMemoryIsReturned();
    void hugeFieldIsReleasedByTheNextImport();
    void closingDuringAnImportEndsItCleanly();
    void importAskedForDuringAnImportWaits();
    void logChangedSinceItsImportChangesNothing_data();
    void logChangedSinceItsImportChangesNothing();
    void gridShowsNothingOfAChangedLog();
    void escStopsTheOperationAndWhatWaits_data();
    void escStopsTheOperationAndWhatWaits();
};

namespace {

QStringList EntriesOf(const QString &folder)
{
    // Hidden entries are listed too, so a leftover file whose name starts with a dot does not go
    // unseen.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The second field of statm is the resident size in pages, so it is multiplied by the page size:
// 25600 pages of 4096 bytes are 100 MB.
std::int64_t ResidentBytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// Sets up a save into `target` with the options as they stand.
void AnswerSave(FormFixture &f, const QString &target, bool overwrite = true)
{
    // Both answers must be queued before the Save click, which asks for them while it runs.
    f.dialogs.FileAnswers.push_back(target);
    f.dialogs.WarningAnswers.push_back(overwrite);
}

// Runs `action` in the first pause in which the import lets window events
// run: the bar moves just before it.
template <class Action> void DuringImport(FormFixture &f, Action action)
{
    // Connect just before the import that is meant: the connection is used up by the first change
    // of the bar. The zero timer puts the action off until the event loop runs, so it is not
    // called from inside the signal, and the form as context drops it if the form is gone.
    QObject::connect(
        f.Get<QProgressBar>("ImportProgress"), &QProgressBar::valueChanged, f.form.get(),
        [&f, action] { QTimer::singleShot(0, f.form.get(), action); }, Qt::SingleShotConnection);
}

// A log big enough that reading it lets window events run several times.
QByteArray BigLog()
{
    QByteArray log;
    const QByteArray line = "-- 03/15/99 08:00:00.000 New Connection (SPID=12, "
                            "USER=sa(CORP/sa))\r\nselect * from t\r\n";
    log.reserve(150 << 20);
    // Whole pairs of lines are added, so the log ends with a complete line, slightly past 150 MB.
    while (log.size() < (150 << 20))
        log += line;
    return log;
}

} // namespace

void WindowRobustnessTest::binaryAndHugeLinesImport()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    QByteArray binary(1 << 20, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((static_cast<unsigned>(i) * 7919u) >> 3);
    f.Import(f.WriteLog("binary.bin", binary));
    QVERIFY(f.dialogs.Errors.isEmpty());
    QCOMPARE(f.Panel(0), QString::number(f.form->Log().Count()) + " lines in log");

    const qsizetype big = 100 << 20;
    // The last line has no ending and still counts, hence three lines.
    f.Import(f.WriteLog("huge.log", "select 1\r\n" + QByteArray(big, 'x') + "\r\nselect 2"));
    QVERIFY(f.dialogs.Errors.isEmpty());
    QCOMPARE(f.Panel(0), QString("3 lines in log"));
    QCOMPARE(f.form->Filtered().Count(), 3);
    // The filtered lines keep the full 100 MB, while the box shows the same line cut to
    // kMaxShownChars.
    QCOMPARE(static_cast<qsizetype>(f.form->Filtered()[1].size()), big);
    const QStringList shown = f.ResultLines();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[1].size(), ui::TextBox::kMaxShownChars);
    QCOMPARE(shown[2], QString("select 2"));
}

void WindowRobustnessTest::failedReadKeepsTheWindowAsItWas()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("good.log", "select 1\r\n"));
    // This file opens but cannot be read, so the import fails after a good log is already loaded.
    // All the checks below are about that first log.
    f.Import("/proc/self/mem");
    QCOMPARE(f.dialogs.Errors, QStringList{"Input/output error."});
    QCOMPARE(f.Panel(0), QString("1 lines in log"));
    QCOMPARE(f.ResultLines(), QStringList{"select 1"});
    QCOMPARE(f.form->Log().Count(), 1);
    // Filtering once more shows that the old log can still be read and not just that its results
    // were left on the screen.
    f.Click("FilterBtn");
    QCOMPARE(f.ResultLines(), QStringList{"select 1"});
}

void WindowRobustnessTest::saveFailuresKeepTheOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("error");
    QTest::newRow("made read-only while asked") << "readonly"
                                                << "Cannot create output file.";
    QTest::newRow("replaced by a folder while asked") << "folder"
                                                      << "Cannot create output file.";
    QTest::newRow("through a missing folder")
        << "missing"
        << "Cannot create output file: No such file or directory.";
    QTest::newRow("a name too long") << "long"
                                     << "Cannot create output file: File name too long.";
    QTest::newRow("a link to nothing") << "dangling"
                                       << "Cannot create output file: No such file or directory.";
    // An empty error marks the one row in which the save goes through: with the old file gone, a
    // new one is simply made.
    QTest::newRow("removed while asked") << "removed"
                                         << "";
}

void WindowRobustnessTest::saveFailuresKeepTheOldFile()
{
    QFETCH(QString, how);
    QFETCH(QString, error);
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", "select 1\r\nselect 2\r\n"));
    const QString folder = f.dir.filePath("out");
    QDir().mkpath(folder);
    // Not const: some rows below point it at another path. The WhileWarning actions hold it by
    // reference.
    QString target = folder + "/results.txt";
    QFile::copy(f.dir.filePath("t.log"), target);
    const QByteArray old = "old results\r\n";
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    // The first three cases change the disk while the overwrite question is open, after the target
    // was chosen. The other three choose a bad target from the start, and must do so before
    // AnswerSave queues it.
    if (how == "readonly")
        f.dialogs.WhileWarning = [&] { QFile::setPermissions(target, QFile::ReadOwner); };
    if (how == "folder")
        f.dialogs.WhileWarning = [&] {
            QFile::remove(target);
            QDir().mkpath(target);
        };
    if (how == "removed")
        f.dialogs.WhileWarning = [&] { QFile::remove(target); };
    if (how == "missing")
        target = folder + "/no/such/folder/results.txt";
    // 304 characters, more than the 255 bytes that common Linux filesystems allow for a name.
    if (how == "long")
        target = folder + "/" + QString(300, 'n') + ".txt";
    if (how == "dangling") {
        target = folder + "/link.txt";
        QVERIFY(QFile::link(folder + "/nothing.txt", target));
    }
    AnswerSave(f, target);
    const int passes = f.form->PassCount();
    f.Click("SaveBtn");

    QCOMPARE(f.dialogs.Errors, error.isEmpty() ? QStringList() : QStringList{error});
    // For the removed file, the folder must hold the new results and nothing else, so no temporary
    // file stays behind.
    if (error.isEmpty()) {
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("select 1\r\nselect 2\r\n"));
        QCOMPARE(EntriesOf(folder), QStringList{"results.txt"});
        return;
    }
    QCOMPARE(f.form->PassCount(), passes); // refused before any pass
    // Only this row still has the old file at `target`: the folder row removed it, and the others
    // name a path where no file exists.
    if (how == "readonly") {
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), old);
    }
    const QStringList left = EntriesOf(folder);
    QVERIFY2(left.filter(".sifterra").isEmpty(), qPrintable(left.join(' ')));
}

void WindowRobustnessTest::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("error");
    QTest::newRow("no free space") << "size=256k"
                                   << "No space left on device.";
    // The old file and the folder take the only inodes: the new file has none.
    QTest::newRow("no free inodes") << "nr_inodes=2"
                                    << "Cannot create output file: No space left on device.";
}

void WindowRobustnessTest::fullDiskKeepsTheOldFile()
{
    QFETCH(QString, limit);
    QFETCH(QString, error);
    FormFixture f;
    const QString disk = f.dir.filePath("disk");
    QDir().mkpath(disk);
    // Mounting needs privileges, so without them the test is skipped and not failed.
    if (::mount("tmpfs", disk.toLocal8Bit().constData(), "tmpfs", 0,
                limit.toLocal8Bit().constData()) != 0)
        QSKIP("a small full filesystem needs the right to mount tmpfs (root)");
    // Runs on every way out, a failed check included, and before the fixture declared above it is
    // destroyed. MNT_DETACH lets the unmount succeed even if a file there is still open.
    const auto unmount =
        qScopeGuard([&] { ::umount2(disk.toLocal8Bit().constData(), MNT_DETACH); });

    const QString target = disk + "/results.txt";
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old results\r\n");
    }
    f.SetChecked("AllChk", true);
    // With the box ticked, the pass could stop at a full text box, and the output might then be
    // too small to fill the disk.
    f.SetChecked("ScreenStopChk", false);
    QByteArray log;
    // Each line is at least 58 bytes with its ending, so 20000 of them come to over 1.1 MB, far
    // more than the 256 KB disk.
    for (int i = 0; i < 20000; ++i)
        log += "select a, b, c from a_table_with_a_long_name where x = " + QByteArray::number(i) +
               "\r\n";
    f.Import(f.WriteLog("big.log", log));
    AnswerSave(f, target);
    f.Click("SaveBtn");

    QCOMPARE(f.dialogs.Errors, QStringList{error});
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old results\r\n"));
    // The part written before the disk filled up must be gone as well, not only the old file kept.
    QCOMPARE(EntriesOf(disk), QStringList{"results.txt"});
    QCOMPARE(f.Panel(0), QString("20000 lines in log"));
}

void WindowRobustnessTest::bigLogMemoryIsReturned()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer holds freed memory back on purpose");
#endif
    FormFixture f;
    const QString big = f.WriteLog("big.log", BigLog());
    const QString small = f.WriteLog("small.log", "select 1\r\n");

    // The log stays in its file: the window holds its index and one block.
    const std::int64_t before = ResidentBytes();
    f.Import(big);
    // The log is 150 MB and the allowance 60 MB, so a window that held the whole text in memory
    // would fail here.
    QVERIFY2(ResidentBytes() < before + (60 << 20),
             qPrintable(QString("resident %1 MB after the big log").arg(ResidentBytes() >> 20)));
    f.Import(small);
    QVERIFY2(ResidentBytes() < before + (60 << 20),
             qPrintable(QString("resident %1 MB after the small log").arg(ResidentBytes() >> 20)));

    // Passes over the same log leave nothing behind.
    f.Import(big);
    f.SetChecked("SelectChk", true);
    f.Click("FilterBtn");
    // Measured after one pass, because the first may allocate what later ones reuse. Only growth
    // over the next four passes counts, with 20 MB allowed.
    const std::int64_t afterOne = ResidentBytes();
    for (int i = 0; i < 4; ++i)
        f.Click("FilterBtn");
    QVERIFY(ResidentBytes() < afterOne + (20 << 20));
}

// The record and the grid keep the fields of the last tab-delimited line; a
// huge one must not outlive its log.
void WindowRobustnessTest::hugeFieldIsReleasedByTheNextImport()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer holds freed memory back on purpose");
#endif
    FormFixture f;
    constexpr qsizetype kField = 100 << 20;
    // Built inside a lambda so that the 100 MB array is freed before the starting memory is
    // measured.
    const QString huge = [&] {
        // A tab near the start of the first line makes it a tab-delimited log.
        QByteArray log = "Type\tsa\r\n" + QByteArray(kField, 't');
        log += "\tsa\t\t12\t03/15/99\t\tapp\tselect 1\r\n";
        return f.WriteLog("huge-type.log", log);
    }();
    const QString small = f.WriteLog("small.log", "-- text\r\nselect 1\r\n");
    const QString smallTab = f.WriteLog("small-tab.log", "Type\tsa\t\t12\r\n");

    const std::int64_t before = ResidentBytes();
    // Shown in the grid as well as read into the record.
    f.SetChecked("AllChk", true);
    f.Import(huge);
    // Makes sure the field is really held at least twice, over 200 MB in all. Without this the
    // release checked below would prove nothing.
    QVERIFY(ResidentBytes() > before + 2 * kField);
    for (const QString &next : {small, smallTab}) {
        // The huge log is loaded again each time, since the round before has replaced it. The logs
        // that follow are of both forms, plain and tab-delimited.
        f.Import(huge);
        f.Import(next);
        // The allowance is 50 MB, so even one copy of the field left behind would fail.
        QVERIFY2(ResidentBytes() < before + kField / 2,
                 qPrintable(QString("resident %1 MB more after %2")
                                .arg((ResidentBytes() - before) >> 20)
                                .arg(next)));
    }
}

void WindowRobustnessTest::closingDuringAnImportEndsItCleanly()
{
    FormFixture f;
    const QString big = f.WriteLog("big.log", BigLog());
    DuringImport(f, [&] { f.form->close(); });
    f.Import(big);
    QTRY_VERIFY(!f.form->isVisible());
    // The import was given up before its pass began, and closing must not be reported as an error.
    QCOMPARE(f.form->PassCount(), 0);
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void WindowRobustnessTest::importAskedForDuringAnImportWaits()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    const QString big = f.WriteLog("big.log", BigLog());
    const QString small = f.WriteLog("small.log", "select 1\r\n");
    // Stays -1 if the action never runs, so the check for 0 also proves that it ran during the
    // import.
    int passesSeen = -1;
    DuringImport(f, [&] {
        passesSeen = f.form->PassCount();
        f.Get<QLineEdit>("Filename")->setText(small);
        f.Click("ImportBtn");
    });
    f.Import(big);
    // The second import ran after the first one's pass, not inside it.
    QCOMPARE(passesSeen, 0);
    // One pass for each import. The second import may still be waiting when Import returns, so
    // this lets events run until the count reaches 2.
    QTRY_COMPARE(f.form->PassCount(), 2);
    QCOMPARE(f.Panel(0), QString("1 lines in log"));
    QCOMPARE(f.ResultLines(), QStringList{"select 1"});
}

void WindowRobustnessTest::logChangedSinceItsImportChangesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("filter") << "FilterBtn";
    QTest::newRow("save") << "SaveBtn";
}

// The window reads the log's lines from its file: once the file is another,
// a pass or a save says so and leaves the window and the disk as they were.
void WindowRobustnessTest::logChangedSinceItsImportChangesNothing()
{
    QFETCH(QString, button);
    FormFixture f;
    f.SetChecked("AllChk", true);
    const QString log = f.WriteLog("trace.log", "select 1\r\nselect 2\r\n");
    f.Import(log);
    QCOMPARE(f.ResultLines(), (QStringList{"select 1", "select 2"}));
    const QString target = f.dir.filePath("results.txt");
    // Used by the save row; the filter row asks for no file.
    AnswerSave(f, target);
    const int passes = f.form->PassCount();

    // Writes over the imported file under the same name, now with three lines instead of two.
    f.WriteLog("trace.log", "select 1\r\nselect 2\r\nselect 3\r\n");
    f.Click(button.toLatin1().constData());

    QCOMPARE(f.dialogs.Errors,
             QStringList{"The log file has changed since it was imported. Import it again."});
    // The refused operation must not count as a pass, and the results of the earlier one stay in
    // the box and in the filtered list.
    QCOMPARE(f.form->PassCount(), passes);
    QCOMPARE(f.ResultLines(), (QStringList{"select 1", "select 2"}));
    QCOMPARE(f.form->Filtered().Count(), 2);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(f.Panel(0), QString("2 lines in log"));
}

// The grid reads its rows from the log when it shows them: once the file is
// another, rows not yet read show empty, and the user is told once.
void WindowRobustnessTest::gridShowsNothingOfAChangedLog()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.SetChecked("ScreenStopChk", false);
    QByteArray log;
    constexpr int kRows = 3000;
    for (int i = 0; i < kRows; ++i)
        log += "SQL\tuser" + QByteArray::number(i) + "\t\t" + QByteArray::number(i) + "\r\n";
    const QString name = f.WriteLog("trace.tab", log);
    f.Import(name);
    QAbstractItemModel *cells = f.Grid()->model();
    // Column 1 is the second tab-delimited field, so row 7 reads "user7".
    const auto cell = [&](int row) { return cells->data(cells->index(row, 1)).toString(); };
    QCOMPARE(cells->rowCount(), kRows);
    f.Grid()->scrollToBottom();
    QTRY_COMPARE(cell(kRows - 1), QString("user%1").arg(kRows - 1));
    // A row from the middle is read while the file is still intact, to show that empty cells later
    // come from the change and not from the scrolling.
    QCOMPARE(cell(kRows / 2), QString("user%1").arg(kRows / 2));

    // The replacement has the same length, so the file's size and the start of each line stay as
    // they were. The change has to be noticed in some other way.
    f.WriteLog("trace.tab", log.replace("user", "USER"));
    f.Grid()->scrollToTop();
    QTRY_COMPARE(f.dialogs.Errors,
                 QStringList{"The log file has changed since it was imported. Import it again."});
    QCOMPARE(cell(0), QString());
    QCOMPARE(cell(kRows / 4), QString());
    // Lets any further error come up before the count is checked: several unreadable rows must
    // still give a single message.
    QCoreApplication::processEvents();
    QCOMPARE(f.dialogs.Errors.size(), 1);
}

void WindowRobustnessTest::escStopsTheOperationAndWhatWaits_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("import") << "import";
    QTest::newRow("pass") << "pass";
    QTest::newRow("save") << "save";
}

// Esc in a pause gives up the operation and a Filter that waits behind it;
// panel 4 says how to stop while it runs and what the stop left.
void WindowRobustnessTest::escStopsTheOperationAndWhatWaits()
{
    QFETCH(QString, operation);
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.SetChecked("ScreenStopChk", false);
    QString hint;
    int passes = 0;
    // Runs inside the pause. The hint and the pass count are taken first, and Filter is clicked
    // before Esc so that it is already waiting when the stop comes.
    const auto stop = [&] {
        hint = f.Panel(4);
        passes = f.form->PassCount();
        f.Click("FilterBtn");
        QTest::keyClick(f.form.get(), Qt::Key_Escape);
    };

    if (operation == "import") {
        f.Import(f.WriteLog("small.log", "select 1\r\n"));
        // Set up after the small import, which would otherwise use up the single-shot connection.
        DuringImport(f, stop);
        f.Import(f.WriteLog("big.log", BigLog()));
        // Gives a Filter that wrongly survived the stop its chance to run; the pass count at the
        // end would then show it.
        QCoreApplication::processEvents();
        QCOMPARE(f.Panel(4), QString("Import stopped"));
        QCOMPARE(f.Panel(0), QString("1 lines in log"));
        QCOMPARE(f.Panel(1), QString("1 lines found"));
        QCOMPARE(f.ResultLines(), QStringList{"select 1"});
        QCOMPARE(f.form->Log().Count(), 1);
    } else if (operation == "pass") {
        const int lines = f.InAPause(
            "select 1\r\n", [&] { f.Click("FilterBtn"); }, stop);
        const std::int64_t found = f.form->Filtered().Count();
        // Strictly between none and all, which proves that the stop fell in the middle of the
        // pass.
        QVERIFY2(found > 0 && found < lines, qPrintable(QString::number(found)));
        QCOMPARE(f.Panel(1), QString::number(found) + " lines found");
        // Every line matches here, so the number found is also the number gone through. Panel 4
        // groups digits the English way, as in 20,000, while panel 1 does not.
        QCOMPARE(f.Panel(4), "Stopped after " + QLocale(QLocale::English).toString(found) + " of " +
                                 QLocale(QLocale::English).toString(lines) + " lines");
        // The box holds what was found up to its 10,000 lines, however soon
        // the first pause came.
        QCOMPARE(f.ResultLines().size(), std::min<qsizetype>(found, 10000));
    } else {
        const QString folder = f.dir.filePath("out");
        QDir().mkpath(folder);
        const QString target = folder + "/results.txt";
        f.InAPause(
            "select 1\r\n",
            [&] {
                QFile old(target);
                // The old file is written anew and the answers queued again whenever this action
                // is called. A failed QVERIFY here leaves only the lambda, not the test.
                QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
                old.write("old results\r\n");
                old.close();
                AnswerSave(f, target);
                f.Click("SaveBtn");
            },
            stop);
        QCOMPARE(f.Panel(4), QString("Save stopped"));
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old results\r\n"));
        QCOMPARE(EntriesOf(folder), QStringList{"results.txt"});
    }
    // The hint starts empty, so this also fails if the stop never ran.
    QCOMPARE(hint, QString("Esc stops"));
    // No pass was added since the pause, neither by the stopped operation nor by the Filter that
    // waited.
    QCOMPARE(f.form->PassCount(), passes);
    QVERIFY(f.dialogs.Errors.isEmpty());

    // The window goes on working, and Esc without an operation does nothing.
    QTest::keyClick(f.form.get(), Qt::Key_Escape);
    // Exactly one more pass shows that the idle Esc neither blocked this click nor left an old
    // request to run with it.
    f.Click("FilterBtn");
    QCOMPARE(f.form->PassCount(), passes + 1);
    QCOMPARE(f.Panel(4), QString());
}

// The class with Q_OBJECT stands in this .cpp file, so its moc output has to be included here as
// well.
QTEST_MAIN(WindowRobustnessTest)
#include "window_robustness_test.moc"
