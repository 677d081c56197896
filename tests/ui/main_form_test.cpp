// The main window at start-up, its layout, and the import of logs.
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>

#include "form_fixture.h"
#include "tree_view.h"

// Runs the real main window through FormFixture, a new one for each test or table row, so no
// window state carries over. A test sets check boxes, writes a small log into the fixture's folder
// and imports it, then reads the result from the status panels, the text box or grid and the user
// tree. Options must be set before the import, because the import itself ends with a filter pass
// that uses them. Dialogs are answered and recorded by the fixture's fake ones, and PassCount
// tells whether a filter pass ran.
class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    void startUpState();
    void noHandlerRunsWhileTheWindowIsBuilt();
    void tabOrderFollowsTheLayout();
    void anchoredControlsFollowTheWindow();
    void importsATextLog();
    void importsATabDelimitedLog();
    void tabMustStandInTheFirstTwentyCharacters_data();
    void tabMustStandInTheFirstTwentyCharacters();
    void textLogAfterTabLogRestoresTheTextBox();
    void missingFileKeepsEverything_data();
    void missingFileKeepsEverything();
    void pickingAFileImportsNothing();
    void progressMaximumIsTheSizeInKilobytes();
    void importEndsWithAPassThatFillsTheTree();
};

void MainFormTest::startUpState()
{
    FormFixture f;
    QCOMPARE(f.form->Log().Count(), 0);
    QCOMPARE(f.form->Filtered().Count(), 0);
    QCOMPARE(f.Get<QLineEdit>("StartLineText")->text(), QString("0"));
    // With no log chosen there is no stem, so the name is the bare suffix.
    QCOMPARE(f.form->OutputName(), QString("_output.txt"));
    QVERIFY(!f.form->IsGridMode());
    QVERIFY(f.Results()->isVisible());
    QVERIFY(!f.Grid()->isVisible());
    for (int i = 0; i < 5; ++i)
        QCOMPARE(f.Panel(i), QString());
    auto *users = f.Get<ui::TreeView>("Users");
    QCOMPARE(users->topLevelItemCount(), 0);
    QVERIFY(!users->isEnabled());
    QVERIFY(f.Get<QPushButton>("FilterBtn")->isEnabled());

    // Collects the names of all checked boxes instead of asking for known ones, so a box that is
    // newly on by default fails the test too.
    QStringList checked;
    for (auto *box : f.form->findChildren<QCheckBox *>())
        if (box->isChecked())
            checked << box->objectName();
    QCOMPARE(checked, QStringList{"ScreenStopChk"});
    QCOMPARE(QApplication::focusWidget(), f.Get("Filename"));
    QCOMPARE(f.form->windowTitle(), QString("Sifterra for SQL Server"));
    QCOMPARE(f.form->size(), QSize(751, 378));
}

void MainFormTest::noHandlerRunsWhileTheWindowIsBuilt()
{
    FormFixture f;
    // Setting a control's first value from code could fire its handler and start a pass. A count
    // of 0 and no dialogs show that this didn't happen.
    QCOMPARE(f.form->PassCount(), 0);
    QVERIFY(f.dialogs.Errors.isEmpty());
    QVERIFY(f.dialogs.FileRequests.isEmpty());
}

void MainFormTest::tabOrderFollowsTheLayout()
{
    FormFixture f;
    // The summary's button where it stands, between "Import" and "Filter";
    // the timeline's in the margin before "Filter Options".
    const QStringList expected = {
        "SelectBtn",   "ImportBtn",     "SummaryBtn",  "FilterBtn",   "AutoFilter", "UserChk",
        "TimelineBtn", "FollowChk",     "AllChk",      "CommentsChk", "ActiveChk",  "NewChk",
        "EndChk",      "StartChk",      "SelectChk",   "UpdateChk",   "InsertChk",  "DeleteChk",
        "ExecChk",     "GrantChk",      "RevokeChk",   "CreateChk",   "DropChk",    "KillChk",
        "SetChk",      "DateText",      "IncludeText", "ExcludeText", "RevChk",     "ScreenStopChk",
        "WholeChk",    "StartLineText", "AboutBtn",    "WrapOpt",     "RegexChk",   "Results",
        "SaveBtn",     "Filename"};
    // The walk starts at Filename, which has the focus at start-up, and the list ends with it, so
    // the order is checked as a full circle. The user tree, still disabled, and the hidden grid
    // are passed over by Tab and so are not in the list.
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        // The key goes to whichever control has the focus now, so one wrong step shows in the
        // names that follow.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
}

void MainFormTest::anchoredControlsFollowTheWindow()
{
    FormFixture f;
    const QStringList names = {"Results", "Users",     "SaveBtn",  "AboutBtn",
                               "WrapOpt", "GroupBox1", "Filename", "Status"};
    QMap<QString, QRect> before;
    for (const QString &n : names)
        before[n] = f.Get(qPrintable(n))->geometry();
    // The window grows by 100 in width and 50 in height from its 751 by 378, which gives the
    // offsets expected below.
    f.form->resize(851, 428);
    // Waits for the controls to follow the new size before the exact comparisons.
    QTRY_COMPARE(f.Get("Results")->width(), 851);
    QCOMPARE(f.Get("Results")->geometry(), before["Results"].adjusted(0, 0, 100, 50));
    // The grid is hidden here but must fill the same place, since an import may swap it with the
    // text box.
    QCOMPARE(f.Grid()->geometry(), f.Get("Results")->geometry());
    QCOMPARE(f.Get("Users")->geometry(), before["Users"].adjusted(0, 0, 100, 0));
    // translated() moves the whole rectangle, so the button keeps its size and its distance from
    // the right edge, whereas adjusted() above stretches the control.
    QCOMPARE(f.Get("SaveBtn")->geometry(), before["SaveBtn"].translated(100, 0));
    QCOMPARE(f.Get("AboutBtn")->geometry(), before["AboutBtn"].translated(100, 0));
    for (const char *still : {"WrapOpt", "GroupBox1", "Filename"})
        QCOMPARE(f.Get(still)->geometry(), before[still]);
    // The status bar keeps its height of 20 at the bottom: 428 - 20 = 408.
    QCOMPARE(f.Get("Status")->geometry(), QRect(0, 408, 851, 20));
}

void MainFormTest::importsATextLog()
{
    FormFixture f;
    f.Import(f.WriteLog("t.log", "-- 03/15/99 New Connection (SPID=7, USER=sa(X/sa))\r\n"
                                 "select * from t\r\n"
                                 "go\r\n"));
    // The last line end closes the third line and doesn't open a fourth.
    QCOMPARE(f.Panel(0), QString("3 lines in log"));
    QVERIFY(!f.form->IsGridMode());
    QVERIFY(f.Results()->isVisible());
    QVERIFY(!f.Grid()->isVisible());
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void MainFormTest::importsATabDelimitedLog()
{
    FormFixture f;
    // Both boxes are checked beforehand, so the checks below show the import clearing them and not
    // just finding them clear.
    f.SetChecked("CommentsChk", true);
    f.SetChecked("WrapOpt", true);
    f.Import(f.WriteLog("t.log", "CONNECT\tsa\t1\t12\t03/15/99\r\nSQL\tsa\t2\t12\t03/15/99\r\n"));
    QCOMPARE(f.Panel(0), QString("2 lines in log"));
    QVERIFY(f.form->IsGridMode());
    QVERIFY(f.Grid()->isVisible());
    QVERIFY(!f.Results()->isVisible());
    for (const char *box : {"CommentsChk", "WrapOpt"}) {
        QVERIFY(!f.Get<QCheckBox>(box)->isEnabled());
        QVERIFY(!f.Get<QCheckBox>(box)->isChecked());
    }
    // Clearing the box must reach the text box as well, although that is hidden now.
    QVERIFY(!f.Results()->WordWrap());
    const QStringList headers = {
        "Type",        "DB User",  "ID",          "Date/Time", "Command",
        "Application", "Login ID", "Terminal Id", "Domain",    "Finish Date/Time",
        "Duration",    "CPU",      "Reads",       "Writes"};
    // The count is compared first, as the loop alone wouldn't notice an extra column.
    QCOMPARE(f.Grid()->model()->columnCount(), headers.size());
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(f.Grid()->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
}

void MainFormTest::tabMustStandInTheFirstTwentyCharacters_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("grid");
    // Positions count from 1: 19 digits put the tab at 20, the last place that makes a grid, and
    // 20 digits in the next row put it at 21.
    QTest::newRow("tab at 20") << QByteArray("1234567890123456789\tx\r\n") << true;
    QTest::newRow("tab at 21") << QByteArray("12345678901234567890\tx\r\n") << false;
    // This tab is the seventh character of the file, well within twenty, so the row shows that the
    // first line alone is looked at.
    QTest::newRow("tab in a later line") << QByteArray("abc\r\na\tb\r\n") << false;
    QTest::newRow("empty log") << QByteArray() << false;
}

void MainFormTest::tabMustStandInTheFirstTwentyCharacters()
{
    QFETCH(QByteArray, log);
    QFETCH(bool, grid);
    FormFixture f;
    f.Import(f.WriteLog("t.log", log));
    QCOMPARE(f.form->IsGridMode(), grid);
}

void MainFormTest::textLogAfterTabLogRestoresTheTextBox()
{
    FormFixture f;
    // Three fields are enough for grid mode; the line needn't fill all the columns.
    f.Import(f.WriteLog("tab.log", "SQL\tsa\t1\r\n"));
    QVERIFY(f.form->IsGridMode());
    f.Import(f.WriteLog("text.log", "select 1\r\n"));
    QVERIFY(!f.form->IsGridMode());
    QVERIFY(f.Results()->isVisible());
    QVERIFY(!f.Grid()->isVisible());
    // The boxes that the tab log had disabled can be used again, but they come back unchecked.
    for (const char *box : {"CommentsChk", "WrapOpt"}) {
        QVERIFY(f.Get<QCheckBox>(box)->isEnabled());
        QVERIFY(!f.Get<QCheckBox>(box)->isChecked());
    }
    QVERIFY(!f.Results()->WordWrap());
}

void MainFormTest::missingFileKeepsEverything_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error"); // after the file's name, if any
    QTest::newRow("no such file") << "missing.log"
                                  << ": No such file or directory.";
    QTest::newRow("a folder") << "folder"
                              << ": Is a directory.";
    // An empty name makes the import ask for a file. The fake dialog has no answer queued, which
    // counts as a cancel.
    QTest::newRow("empty name, dialog cancelled") << ""
                                                  << ": No file name given.";
}

void MainFormTest::missingFileKeepsEverything()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    FormFixture f;
    // Made for the row that imports a folder; the other rows don't use it.
    QDir(f.dir.path()).mkpath("folder");
    f.SetChecked("AllChk", true);
    // A good import comes first, so there is a log, a panel text and a result that the failed one
    // could damage.
    f.Import(f.WriteLog("good.log", "select 1\r\nselect 2\r\n"));
    QCOMPARE(f.ResultLines(), QStringList({"select 1", "select 2"}));

    const QString path = name.isEmpty() ? QString() : f.dir.filePath(name);
    f.Import(path);
    // The path stands quoted after a space, as in: Cannot open log file "x": Is a directory.
    // Without a path the colon follows the word "file" directly.
    const QString named = path.isEmpty() ? QString() : " \"" + path + "\"";
    QCOMPARE(f.dialogs.Errors, QStringList{"Cannot open log file" + named + error});
    QCOMPARE(f.dialogs.ErrorCaptions, QStringList{"Sifterra for SQL Server v1.1"});
    // The log, its panel, the shown lines and the filtered lines are checked separately, as a
    // failure halfway through an import could change some and not others.
    QCOMPARE(f.form->Log().Count(), 2);
    QCOMPARE(f.Panel(0), QString("2 lines in log"));
    QCOMPARE(f.ResultLines(), QStringList({"select 1", "select 2"}));
    QCOMPARE(f.FilteredLines(), QStringList({"select 1", "select 2"}));
    // Only the empty name may open the file dialog; a wrong name is reported without asking.
    QCOMPARE(f.dialogs.FileRequests.size(), name.isEmpty() ? 1 : 0);
}

void MainFormTest::pickingAFileImportsNothing()
{
    FormFixture f;
    // The folder and the new file name hold extra dots, to catch a split at the wrong one. Just
    // the last extension goes: trace.v2.log gives trace.v2_output.txt.
    f.Get<QLineEdit>("Filename")->setText("/var/logs.d/old.log");
    // The answer must be queued before the click, because the dialog is asked while the click is
    // being handled.
    f.dialogs.FileAnswers.push_back(QString("/data/trace.v2.log"));
    f.Click("SelectBtn");
    QCOMPARE(f.dialogs.FileRequests.size(), 1);
    QCOMPARE(f.dialogs.FileRequests[0].Folder, QString("/var/logs.d/"));
    QCOMPARE(f.dialogs.FileRequests[0].FileName, QString("old.log"));
    QCOMPARE(f.dialogs.FileRequests[0].Title, QString("Select an SQL Server Trace Log File"));
    QCOMPARE(f.Get<QLineEdit>("Filename")->text(), QString("/data/trace.v2.log"));
    QCOMPARE(f.form->OutputName(), QString("/data/trace.v2_output.txt"));
    // Picking a file changes the names only; reading it waits for the import.
    QCOMPARE(f.form->PassCount(), 0);
    QCOMPARE(f.Panel(0), QString());
}

void MainFormTest::progressMaximumIsTheSizeInKilobytes()
{
    FormFixture f;
    auto *bar = f.Get<QProgressBar>("ImportProgress");
    // The division rounds down: 1023 bytes give 0, and 5 * 1024 + 100 = 5220 bytes give 5. A log
    // under one kilobyte must therefore work with an empty range.
    f.Import(f.WriteLog("small.log", QByteArray(1023, 'a')));
    QCOMPARE(bar->maximum(), 0);
    QCOMPARE(bar->value(), 0);
    f.Import(f.WriteLog("big.log", QByteArray(5 * 1024 + 100, 'a')));
    QCOMPARE(bar->maximum(), 5);
}

void MainFormTest::importEndsWithAPassThatFillsTheTree()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    // Two users over three connections: sa with SPID 12 and 15, bob with 3. Only one of the two
    // statements passes the SELECT filter.
    f.Import(f.WriteLog("t.log", "-- 03/15/99 New Connection (SPID=12, USER=sa(X/sa))\r\n"
                                 "select 1\r\n"
                                 "-- 03/15/99 Active Connections (SPID=15, USER=sa(X/sa))\r\n"
                                 "update t set a=1\r\n"
                                 "-- 03/15/99 New Connection (SPID=3, USER=bob(Y/bob))\r\n"));
    // One import means one pass, with no second one started by the controls it changes.
    QCOMPARE(f.form->PassCount(), 1);
    QCOMPARE(f.ResultLines(), QStringList{"select 1"});
    // The wording is fixed, with no singular form for a count of 1.
    QCOMPARE(f.Panel(1), QString("1 lines found"));
    QCOMPARE(f.Panel(2), QString("1 lines visible"));
    QCOMPARE(f.Panel(3), QString("Range: 0 to 0"));
    auto *users = f.Get<ui::TreeView>("Users");
    QVERIFY(users->isVisible());
    // New and active connections of the same user share one entry, with their SPIDs as its
    // children, so three connection lines give two entries.
    QCOMPARE(users->topLevelItemCount(), 2);
    QCOMPARE(users->topLevelItem(0)->text(0), QString("SA(X/SA)"));
    QCOMPARE(users->topLevelItem(0)->childCount(), 2);
    QCOMPARE(users->topLevelItem(0)->child(1)->text(0), QString("15"));
    // Users stand in the order of their first appearance, since by name BOB would come before SA.
    // Their names are shown in upper case.
    QCOMPARE(users->topLevelItem(1)->text(0), QString("BOB(Y/BOB)"));
}

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
