// Saving the filtered lines to a results file, and the about dialog.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include "about_form.h"
#include "form_fixture.h"
#include "tree_view.h"

namespace {

// Everything in the folder, hidden files included.
QStringList Entries(const QString &folder)
{
    // Sorted by name so the result can be compared with a literal list. Hidden entries count, so a
    // temporary file left by a save would show up as an extra name.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Builds the bytes a save should produce: Latin-1 text with CRLF after every line, the last one
// included. {"select 1", "select 3"} gives 20 bytes, and an empty list gives an empty array, the
// same as an empty file.
QByteArray Expected(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// Five lines under two connections. With only SelectChk on, the tests expect "select 1" and
// "select 3", one from each user. "update 2" is the line that would appear if a pass also took up
// UpdateChk.
const QByteArray kLog = "-- 03/15/99 New Connection (SPID=12, USER=sa(X/sa))\r\n"
                        "select 1\r\n"
                        "update 2\r\n"
                        "-- 03/15/99 New Connection (SPID=13, USER=bob(X/bob))\r\n"
                        "select 3\r\n";

// What the user can see of the window and what a save would write.
struct WindowState {
    // One entry per check box: its object name, then "+" or "-" for its state, then "!" if it is
    // disabled, as in "SelectChk+".
    QStringList checked;
    QStringList texts;
    QStringList panels;
    QStringList results;
    QStringList filtered;
    // Kept so that a pass which happens to give the same lines still makes two snapshots differ.
    int passes = 0;
    QString outputName;
    // The defaulted comparison goes member by member, so a field added here takes part in it
    // without further code.
    bool operator==(const WindowState &) const = default;
};

// Reads the form without clicking anything or starting a pass, so one call before an action and
// one after it show just what the action changed.
WindowState Snapshot(const FormFixture &f)
{
    WindowState s;
    for (auto *box : f.form->findChildren<QCheckBox *>())
        s.checked << box->objectName() + (box->isChecked() ? "+" : "-") +
                         (box->isEnabled() ? "" : "!");
    for (auto *edit : f.form->findChildren<QLineEdit *>())
        s.texts << edit->objectName() + "=" + edit->text();
    // The tests read the line count from panel 0, lines found from 1, lines visible from 2, and
    // the selected user or the save message from 4.
    for (int i = 0; i < 5; ++i)
        s.panels << f.Panel(i);
    s.results = f.ResultLines();
    s.filtered = f.FilteredLines();
    s.passes = f.form->PassCount();
    s.outputName = f.form->OutputName();
    return s;
}

} // namespace

// Each test builds its own FormFixture, with its own form and folder. Answers to dialogs are put
// in f.dialogs before the click that opens them, and the requests, warnings and errors recorded
// there are checked afterwards.
class SaveAboutTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared here. A slot ending in _data fills the table
    // for the test of the same name, which then runs once per row.
    void saveBeforeAnyImportWritesAnEmptyFile();
    void proposesTheNameDerivedFromTheLog();
    void existingFileNeedsConfirmation_data();
    void existingFileNeedsConfirmation();
    void cannotCreateOutputFile_data();
    void cannotCreateOutputFile();
    void savedBytesAreTheFilteredLines_data();
    void savedBytesAreTheFilteredLines();
    void saveKeepsTheUsersTreeAndItsSelection();
    void refusesToSaveOntoTheLog_data();
    void refusesToSaveOntoTheLog();
    void logEditedInPlaceDuringAPass();
    void logCutShortDuringImportLeavesNoOldCounts();
    void defaultNameFollowsTheLogNameOnItsExit();
    void aboutLeavesNothingBehind();
    void enterClosesAbout_data();
    void enterClosesAbout();
};

void SaveAboutTest::saveBeforeAnyImportWritesAnEmptyFile()
{
    FormFixture f;
    const QString target = f.dir.filePath("out.txt");
    f.dialogs.FileAnswers = {target};
    f.Click("SaveBtn");
    QCOMPARE(f.dialogs.FileRequests.size(), 1);
    QCOMPARE(f.dialogs.FileRequests[0].Title, QString("Save Filtered Results"));
    QCOMPARE(f.dialogs.FileRequests[0].Folder, QString());
    // With no log there is no base name and no folder, so the proposal is the bare suffix.
    QCOMPARE(f.dialogs.FileRequests[0].FileName, QString("_output.txt"));
    QVERIFY(f.dialogs.Errors.isEmpty());
    QVERIFY(QFileInfo(target).isFile());
    QCOMPARE(ReadAll(target), QByteArray());
    QCOMPARE(f.Panel(0), QString("0 lines in log"));
    // Nothing was imported, so this one pass is the save's own.
    QCOMPARE(f.form->PassCount(), 1);
    QCOMPARE(f.form->OutputName(), target);
    QCOMPARE(Entries(f.dir.path()), QStringList{"out.txt"});
}

void SaveAboutTest::proposesTheNameDerivedFromTheLog()
{
    FormFixture f;
    f.Import(f.WriteLog("trace.v2.log", kLog));
    f.Click("SaveBtn"); // cancelled
    QCOMPARE(f.dialogs.FileRequests.size(), 1);
    QCOMPARE(f.dialogs.FileRequests[0].Folder, f.dir.path() + "/");
    // Just the last extension is dropped: "trace.v2.log" becomes "trace.v2" and then gains
    // "_output.txt".
    QCOMPARE(f.dialogs.FileRequests[0].FileName, QString("trace.v2_output.txt"));
    // Cancelled: nothing written, no pass.
    QCOMPARE(f.form->PassCount(), 1);
    QCOMPARE(Entries(f.dir.path()), QStringList{"trace.v2.log"});
}

void SaveAboutTest::existingFileNeedsConfirmation_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void SaveAboutTest::existingFileNeedsConfirmation()
{
    QFETCH(bool, overwrite);
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", kLog));
    // 40 bytes repeated 50 times make 2000, against the 20 bytes that replace them. A save that
    // wrote over the start without truncating would leave a long tail and fail the comparison.
    const QByteArray old = QByteArray("old contents, longer than the new ones\r\n").repeated(50);
    const QString target = f.WriteLog("kept.txt", old);
    // A mode chosen so that losing it shows after the replacement. The check below masks with
    // 0x7077, which leaves out the 0x0700 bits: Qt uses those for the current user's rights, which
    // are not set here.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Taken after the import, whose pass must not be counted as the save's.
    const int passes = f.form->PassCount();

    f.dialogs.FileAnswers = {target};
    f.dialogs.WarningAnswers = {overwrite};
    f.Click("SaveBtn");
    QCOMPARE(f.dialogs.Warnings, QStringList{"File already exists. Overwrite (y/n)"});
    QVERIFY(f.dialogs.Errors.isEmpty());
    // The chosen name is kept as soon as the file dialog returns it, even if overwriting is then
    // declined.
    QCOMPARE(f.form->OutputName(), target);
    QCOMPARE(f.form->PassCount(), passes + (overwrite ? 1 : 0));
    QCOMPARE(ReadAll(target), overwrite ? Expected({"select 1", "select 3"}) : old);
    QCOMPARE(Entries(f.dir.path()), QStringList({"kept.txt", "t.log"}));
    // The file keeps its permissions when replaced.
    QCOMPARE(QFile::permissions(target) & QFile::Permissions(0x7077),
             QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    // The next save proposes the name last confirmed, declined or not.
    f.Click("SaveBtn");
    QCOMPARE(f.dialogs.FileRequests.size(), 2);
    QCOMPARE(f.dialogs.FileRequests[1].FileName, QString("kept.txt"));
    QCOMPARE(f.dialogs.FileRequests[1].Folder, f.dir.path() + "/");
}

void SaveAboutTest::refusesToSaveOntoTheLog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("the log") << "t.log" << true;
    QTest::newRow("a link to the log") << "link.log" << true;
    // The same contents in another file are another file.
    QTest::newRow("a copy") << "copy.log" << false;
}

// The save reads the log while it writes the results: onto the log itself it
// would lose it, so it is refused before the question to overwrite.
void SaveAboutTest::refusesToSaveOntoTheLog()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    FormFixture f;
    f.SetChecked("SelectChk", true);
    const QString log = f.WriteLog("t.log", kLog);
    // Written in every row, so the rows differ only in the name that is chosen.
    f.WriteLog("copy.log", kLog);
    QVERIFY(QFile::link(log, f.dir.filePath("link.log")));
    f.Import(log);
    const QString target = f.dir.filePath(name);
    f.dialogs.FileAnswers = {target};
    // A yes is queued for the refused rows too. If the question were asked after all, the save
    // would go ahead and the checks on the log and on Warnings would catch it.
    f.dialogs.WarningAnswers = {true};
    f.Click("SaveBtn");
    QCOMPARE(ReadAll(log), kLog);
    if (refused) {
        QCOMPARE(f.dialogs.Errors, QStringList{"Cannot create output file \"" + target +
                                               "\": it is the log being read."});
        QVERIFY(f.dialogs.Warnings.isEmpty());
    } else {
        QVERIFY(f.dialogs.Errors.isEmpty());
        QCOMPARE(ReadAll(target), Expected({"select 1", "select 3"}));
    }
}

// A log rewritten in place while a pass reads it, keeping its size: the
// counts are not the log's, and the status bar says so.
void SaveAboutTest::logEditedInPlaceDuringAPass()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.SetChecked("ScreenStopChk", false);
    QString log;
    // The first function starts the pass, and the second changes the log while that pass is under
    // way.
    f.InAPause(
        "select 1\r\n", [&] { f.Click("FilterBtn"); },
        [&] {
            log = f.dir.filePath("long.log");
            QFile file(log);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // "update 1\r\n" is 10 bytes, as long as the "select 1\r\n" it replaces, so the write
            // ends exactly at the old end of the file and the size stays the same.
            file.seek(file.size() - 10);
            file.write("update 1\r\n");
            // With the size unchanged, the modification time has to tell the two states apart.
            // Moving it a minute ahead makes it differ even if the edit falls within the same
            // clock tick as the file's creation.
            file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                             QFileDevice::FileModificationTime);
        });
    // Retries while events run, so the pass may still be finishing when this line is reached.
    QTRY_COMPARE(f.Panel(1), QString("the log changed while it was read"));
    QCOMPARE(f.dialogs.Errors,
             QStringList{"The log file has changed since it was imported. Import it again."});
}

// A log cut short while it is imported cannot be filtered: the status bar
// keeps no count of the log before it beside the emptied box.
void SaveAboutTest::logCutShortDuringImportLeavesNoOldCounts()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", kLog));
    // This is the count that must be gone after the second import fails.
    QCOMPARE(f.Panel(1), QString("2 lines found"));
    // 2,000,000 lines of 10 bytes make 20 MB, enough for the import to be caught partway.
    const QString log = f.WriteLog("long.log", QByteArray("select 1\r\n").repeated(2000000));
    // Cut once the import has read its first block and lets events run.
    auto *progress = f.Get<QProgressBar>("ImportProgress");
    QTimer cut;
    // A timer with interval 0 fires whenever the event loop runs, so it gets its turn inside the
    // import. Progress above 0 but below the maximum means that some of the file has been read and
    // some is still to come.
    QObject::connect(&cut, &QTimer::timeout, [&] {
        if (progress->value() > 0 && progress->value() < progress->maximum()) {
            QFile::resize(log, 1000);
            cut.stop();
        }
    });
    cut.start(0);
    f.Import(log);
    // The timer stops only after the cut, so an inactive timer proves that the log was shortened
    // during the import and not missed.
    QVERIFY(!cut.isActive());
    QCOMPARE(f.dialogs.Errors,
             QStringList{"The log file has changed since it was imported. Import it again."});
    QVERIFY(f.ResultLines().isEmpty());
    QCOMPARE(f.Panel(1), QString("0 lines found"));
    QCOMPARE(f.Panel(2), QString("0 lines visible"));
}

void SaveAboutTest::cannotCreateOutputFile_data()
{
    QTest::addColumn<QString>("name");
    // Tells whether the overwrite question is expected: it comes for a folder or a read-only file
    // of that name, and not when the path does not exist.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("error");
    QTest::newRow("a folder of that name") << "folder" << true << "Cannot create output file.";
    // The system's reason follows where the system refused.
    QTest::newRow("a missing folder")
        << "missing/out.txt" << false << "Cannot create output file: No such file or directory.";
    QTest::newRow("a read-only file") << "readonly.txt" << true << "Cannot create output file.";
}

void SaveAboutTest::cannotCreateOutputFile()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(QString, error);
    FormFixture f;
    QDir(f.dir.path()).mkdir("folder");
    const QString readOnly = f.WriteLog("readonly.txt", "kept\r\n");
    QVERIFY(
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", kLog));
    // A changed option that a pass would show.
    f.SetChecked("UpdateChk", true);
    // Taken once all the test's own files are in place, so any difference later comes from the
    // save.
    const QStringList entries = Entries(f.dir.path());
    const WindowState before = Snapshot(f);

    const QString target = f.dir.filePath(name);
    f.dialogs.FileAnswers = {target};
    f.dialogs.WarningAnswers = {true};
    f.Click("SaveBtn");
    QCOMPARE(f.dialogs.Warnings.size(), exists ? 1 : 0);
    QCOMPARE(f.dialogs.Errors, QStringList{error});
    QCOMPARE(f.dialogs.ErrorCaptions, QStringList{"Sifterra for SQL Server v1.1"});
    // A failed save still keeps the chosen name.
    QCOMPARE(f.form->OutputName(), target);
    // No pass ran: the results still show the old options.
    WindowState after = Snapshot(f);
    // The output name is the one field meant to change, and it was checked just above. Copying the
    // old one back lets the rest be compared as a whole.
    after.outputName = before.outputName;
    QVERIFY(after == before);
    // UpdateChk is on by now, so a pass would have added "update 2".
    QCOMPARE(f.FilteredLines(), QStringList({"select 1", "select 3"}));
    QCOMPARE(Entries(f.dir.path()), entries);
    QCOMPARE(ReadAll(readOnly), QByteArray("kept\r\n"));
    QCOMPARE(f.Get<ui::TreeView>("Users")->topLevelItemCount(), 2);
}

void SaveAboutTest::savedBytesAreTheFilteredLines_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("headers and lines")
        << kLog << QStringList{"SelectChk", "CommentsChk"}
        << QByteArray("-- 03/15/99 New Connection (SPID=12, USER=sa(X/sa))\r\nselect 1\r\n"
                      "-- 03/15/99 New Connection (SPID=13, USER=bob(X/bob))\r\nselect 3\r\n");
    // Leading spaces go, and so do the trailing 0x0b and 0x01, but 0xa0 stays. Unicode-aware
    // trimming such as QString::trimmed would remove 0xa0 as a space, and a conversion to UTF-8
    // would change the bytes above 127.
    QTest::newRow("bytes above 127, trimmed")
        << QByteArray("  select caf\xe9 \xa0\x0b\r\nupdate x\r\nselect \x80\xff\xfe\x01\r\n")
        << QStringList{"SelectChk"} << QByteArray("select caf\xe9 \xa0\r\nselect \x80\xff\xfe\r\n");
    // The statement sits in the middle of the fields, yet the matching line is saved with all its
    // tabs and trailing columns.
    QTest::newRow("tab-delimited lines whole")
        << QByteArray("SQL\tsa\t\t1\t03/15/99\t\tapp\tselect "
                      "1\t\t\t\t\tX\tsa\tT\r\nSQL\tsa\t\t2\t03/15/99\t\tapp\tupdate "
                      "2\r\n")
        << QStringList{"SelectChk"}
        << QByteArray("SQL\tsa\t\t1\t03/15/99\t\tapp\tselect 1\t\t\t\t\tX\tsa\tT\r\n");
    QTest::newRow("nothing matches") << kLog << QStringList{"KillChk"} << QByteArray();
}

void SaveAboutTest::savedBytesAreTheFilteredLines()
{
    QFETCH(QByteArray, log);
    QFETCH(QStringList, boxes);
    QFETCH(QByteArray, saved);

    FormFixture f;
    f.Import(f.WriteLog("t.log", log));
    // Changed without a pass: the save runs its own first.
    for (const QString &box : boxes)
        f.SetChecked(qPrintable(box), true);
    const QString target = f.dir.filePath("out.txt");
    // An existing file sends the save through the overwrite question. In the row where nothing
    // matches, the old text must give way to an empty file.
    f.WriteLog("out.txt", "to be replaced\r\n");
    f.dialogs.FileAnswers = {target};
    f.dialogs.WarningAnswers = {true};
    f.Click("SaveBtn");
    QVERIFY(f.dialogs.Errors.isEmpty());
    // One pass for the import and one for the save. Ticking the boxes adds none.
    QCOMPARE(f.form->PassCount(), 2);
    QCOMPARE(ReadAll(target), saved);
    // Rebuilt from the raw bytes of the filtered lines, with no text conversion, to show that the
    // lines in memory and the file agree.
    QByteArray filtered;
    for (std::int64_t i = 0; i < f.form->Filtered().Count(); ++i) {
        const std::string line = f.form->Filtered()[i];
        filtered += QByteArray(line.data(), static_cast<qsizetype>(line.size())) + "\r\n";
    }
    QCOMPARE(filtered, saved);
    QCOMPARE(Entries(f.dir.path()), QStringList({"out.txt", "t.log"}));
}

void SaveAboutTest::saveKeepsTheUsersTreeAndItsSelection()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", kLog));
    auto *users = f.Get<ui::TreeView>("Users");
    f.Click("UserChk");
    // The click goes to the viewport, which is the widget that receives an item view's mouse
    // events, and visualItemRect gives its rectangle in viewport coordinates.
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {},
                      users->visualItemRect(users->topLevelItem(1)).center());
    QCOMPARE(f.Panel(4), QString("User: BOB(X/BOB)"));

    const QString target = f.dir.filePath("out.txt");
    f.dialogs.FileAnswers = {target};
    f.Click("SaveBtn");
    // The user filter applies to the save too: of the two select lines only bob's is written.
    QCOMPARE(ReadAll(target), Expected({"select 3"}));
    QCOMPARE(f.Panel(4), QString("Saved 1 lines to out.txt"));
    QCOMPARE(f.Panel(0), QString("5 lines in log"));

    // The tree and its selection stay: the next pass filters as before.
    QCOMPARE(users->topLevelItemCount(), 2);
    QVERIFY(users->topLevelItem(1)->isSelected());
    QVERIFY(f.Get<QCheckBox>("UserChk")->isChecked());
    // This pass works from the live tree, so a selection lost during the save would bring "select
    // 1" back.
    f.Click("FilterBtn");
    QCOMPARE(f.FilteredLines(), QStringList({"select 3"}));
}

void SaveAboutTest::defaultNameFollowsTheLogNameOnItsExit()
{
    FormFixture f;
    const QString log = f.WriteLog("t.log", kLog);
    f.Import(log);
    f.dialogs.FileAnswers = {f.dir.filePath("chosen.txt")};
    f.Click("SaveBtn");
    QCOMPARE(f.form->OutputName(), f.dir.filePath("chosen.txt"));

    auto *name = f.Get<QLineEdit>("Filename");
    // The default name is worked out when the field loses focus, so the field has to get the focus
    // before Tab can take it away.
    name->setFocus(Qt::TabFocusReason);
    QTest::keyClick(name, Qt::Key_Tab);
    // Leaving the field replaces the chosen name even though its text was not edited.
    QCOMPARE(f.form->OutputName(), f.dir.filePath("t_output.txt"));

    // A name without a folder gives a default without one.
    name->setFocus(Qt::TabFocusReason);
    name->setText("plain.log");
    QTest::keyClick(name, Qt::Key_Tab);
    QCOMPARE(f.form->OutputName(), QString("plain_output.txt"));
    // No answer is queued, so this click serves only to record what the dialog proposes.
    f.Click("SaveBtn");
    // No folder of its own: the dialog opens where the last results went.
    QCOMPARE(f.dialogs.FileRequests.last().Folder, f.dir.path());
    QCOMPARE(f.dialogs.FileRequests.last().FileName, QString("plain_output.txt"));
}

void SaveAboutTest::aboutLeavesNothingBehind()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.SetChecked("WrapOpt", true);
    f.Get<QLineEdit>("IncludeText")->setText("S");
    f.Import(f.WriteLog("t.log", kLog));
    const WindowState before = Snapshot(f);

    QStringList seen;
    // Runs while the dialog is open. A failed check here returns from the lambda, not from the
    // test, and so skips the click on OK below.
    f.dialogs.OnModal = [&](QDialog &d) {
        seen << d.metaObject()->className() + QString(":") + d.windowTitle();
        QVERIFY(d.isModal());
        QCOMPARE(d.parentWidget(), f.form.get());
        auto *name = d.findChild<QLabel *>("ProductName");
        auto *version = d.findChild<QLabel *>("Version");
        QVERIFY(name && version);
        QCOMPARE(name->text(), QString("Sifterra for SQL Server"));
        QCOMPARE(version->text(), QString("Version 1.1"));
        // Centred on the screen, not on the window (give or take its frame).
        const QPoint offset = d.geometry().center() - d.screen()->availableGeometry().center();
        QVERIFY2(qAbs(offset.x()) <= 4 && qAbs(offset.y()) <= 4,
                 qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
        QTest::mouseClick(d.findChild<QPushButton *>("OKButton"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    };
    // Several rounds, so that a dialog left over from one would be found before the next opens.
    for (int i = 0; i < 3; ++i) {
        f.Click("AboutBtn");
        // Objects given to deleteLater go away only when their DeferredDelete event is handled.
        // Sending those events now lets the next line look for survivors at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.form->findChildren<TAboutForm *>().isEmpty());
    }
    QCOMPARE(f.dialogs.Modals, 3);
    QCOMPARE(seen, QStringList(3, "TAboutForm:About"));
    // The snapshot holds the pass count, so this also shows that the dialog started no pass.
    QVERIFY(Snapshot(f) == before);
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void SaveAboutTest::enterClosesAbout_data()
{
    QTest::addColumn<int>("key");
    // Qt has separate codes for the main Return key and the keypad's Enter, so each gets a row.
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void SaveAboutTest::enterClosesAbout()
{
    QFETCH(int, key);
    FormFixture f;
    // Both start as false, so the test also fails if no dialog opens and the handler never runs.
    // They are copied out because the dialog itself may be gone after the click.
    bool accepted = false;
    bool hidden = false;
    f.dialogs.OnModal = [&](QDialog &d) {
        QTest::keyClick(&d, Qt::Key(key));
        accepted = d.result() == QDialog::Accepted;
        hidden = !d.isVisible();
    };
    f.Click("AboutBtn");
    QVERIFY(accepted);
    QVERIFY(hidden);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f.form->findChildren<TAboutForm *>().isEmpty());
}

// Supplies main() and the application object. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SaveAboutTest)
#include "save_about_test.moc"
