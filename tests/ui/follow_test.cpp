// "Follow": a log still being written, appended to by the test in steps,
// joins the results, the saved lines, the counts and the Users tree.
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include "form_fixture.h"
#include "records/trace_record.h"
#include "string_grid.h"
#include "tree_view.h"

namespace {

// The file is closed when the function returns, so the bytes are with the system before the test
// goes on to wait for the window's next look.
void Append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The range leaves out `to`, so that steps join without a gap or a repeat: Selects(0, 100) ends
// with "select 99" and Selects(100, 150) goes on with "select 100".
QByteArray Selects(int from, int to)
{
    QByteArray lines;
    for (int i = from; i < to; ++i)
        lines += "select " + QByteArray::number(i) + "\r\n";
    return lines;
}

// The same lines as Selects writes for the range, but without line ends, as ResultLines returns
// them.
QStringList SelectLines(int from, int to)
{
    QStringList lines;
    for (int i = from; i < to; ++i)
        lines << "select " + QString::number(i);
    return lines;
}

// Imports `log` as "live.log", SELECT ticked, and ticks "Follow".
QString ImportAndFollow(const FormFixture &f, const QByteArray &log)
{
    // Ticked before the import, so that the import's own pass already shows the SELECT lines and
    // no press of Filter is needed.
    f.SetChecked("SelectChk", true);
    const QString path = f.WriteLog("live.log", log);
    f.Import(path);
    // A click toggles the box, so this counts on a new window where it is still unticked.
    f.Click("FollowChk");
    return path;
}

// The users of the tree, each with its connections.
QStringList UserNames(const FormFixture &f)
{
    // A user with the connection 52 gives "BOB(D/L) 52". Joined this way, two trees can be
    // compared as plain lists, order included.
    const auto *users = f.Get<ui::TreeView>("Users");
    QStringList names;
    for (int u = 0; u < users->topLevelItemCount(); ++u) {
        const QTreeWidgetItem *user = users->topLevelItem(u);
        QString name = user->text(0);
        for (int c = 0; c < user->childCount(); ++c)
            name += " " + user->child(c)->text(0);
        names << name;
    }
    return names;
}

// The grid's rows as the cells hold them.
QList<QStringList> RowsOf(const FormFixture &f)
{
    // Read from the cell store and not from the screen, so rows scrolled out of view are compared
    // too. The store's rows include the header.
    QList<QStringList> rows;
    const ui::GridCells &cells = f.Grid()->Cells();
    for (std::int64_t r = 0; r < cells.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < kGridColumns; ++c)
            row << QString::fromStdString(std::string(cells.Cell(c, r)));
        rows << row;
    }
    return rows;
}

} // namespace

// The slot ending in _data is no test of its own: Qt Test calls it first for the rows on which the
// test of the same name then runs. Every test has a window and folder of its own.
class FollowTest : public QObject {
    Q_OBJECT

private slots:
    void followsALogAppendedInSteps();
    void theViewStaysAtTheEndOnlyWhenItWasThere();
    void theChosenConnectionStaysChosen();
    void theFindBarCountsTheLinesAppended();
    void aFollowedLogShowsWhatAFreshImportShows_data();
    void aFollowedLogShowsWhatAFreshImportShows();
    void aLogCutShortIsImportedAgain();
    void untickedAGrowingLogIsLeftAsImported();
};

void FollowTest::followsALogAppendedInSteps()
{
    FormFixture f;
    const QString path = ImportAndFollow(f, "-- new connection USER=ann(d/l) SPID=51,\r\n"
                                            "select 1\r\nupdate t set a=1\r\n");
    // The connection line and the update are read but not shown, as only SELECT is ticked.
    QCOMPARE(f.ResultLines(), QStringList{"select 1"});
    QVERIFY(f.Get<QCheckBox>("FollowChk")->isChecked());
    auto *users = f.Get<ui::TreeView>("Users");
    QCOMPARE(users->topLevelItemCount(), 1);

    Append(path, "-- new connection USER=bob(d/l) SPID=52,\r\nselect 2\r\n");
    QTRY_COMPARE(f.ResultLines(), (QStringList{"select 1", "select 2"}));
    QCOMPARE(f.FilteredLines(), f.ResultLines());
    // Three lines imported and two appended. The count takes in the lines that the results leave
    // out, so it is 5 while only 2 are found.
    QCOMPARE(f.Panel(0), QString("5 lines in log"));
    QCOMPARE(f.Panel(1), QString("2 lines found"));
    QCOMPARE(users->topLevelItemCount(), 2);
    QCOMPARE(users->topLevelItem(1)->text(0), QString("BOB(D/L)"));

    // A line written in two pieces, the window looking between them: it is
    // taken whole once its end has come.
    auto *timer = f.form->findChild<QTimer *>("FollowTimer");
    // The spy counts the timer's timeouts, which is how the test knows that the window has looked.
    // No events run between here and the append, so both timeouts counted come after the half line
    // was written.
    QSignalSpy looks(timer, &QTimer::timeout);
    Append(path, "sel");
    QTRY_VERIFY(looks.count() >= 2);
    // "sel" has no line end yet, so it is neither counted nor shown.
    QCOMPARE(f.Panel(0), QString("5 lines in log"));
    Append(path, "ect 3\r\n");
    QTRY_COMPARE(f.ResultLines(), (QStringList{"select 1", "select 2", "select 3"}));
    QCOMPARE(f.FilteredLines(), f.ResultLines());
    QCOMPARE(f.Panel(0), QString("6 lines in log"));
    QCOMPARE(f.Panel(1), QString("3 lines found"));
}

void FollowTest::theViewStaysAtTheEndOnlyWhenItWasThere()
{
    FormFixture f;
    f.SetChecked("ScreenStopChk", false);
    const QString path = ImportAndFollow(f, Selects(0, 100));
    QScrollBar *bar = f.Results()->verticalScrollBar();
    // The log must be longer than the box, or there would be no scroll position to keep.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(10);
    Append(path, Selects(100, 150));
    QTRY_COMPARE(f.ResultLines(), SelectLines(0, 150));
    QCOMPARE(bar->value(), 10);

    bar->setValue(bar->maximum());
    // Kept to prove below that the range grew. Without that check, a bar which never moved could
    // still stand at its maximum.
    const int end = bar->maximum();
    Append(path, Selects(150, 200));
    QTRY_COMPARE(f.ResultLines(), SelectLines(0, 200));
    QVERIFY(bar->maximum() > end);
    QCOMPARE(bar->value(), bar->maximum());
}

// The tree is made again over the grown log: the connection chosen in it
// still filters the results.
void FollowTest::theChosenConnectionStaysChosen()
{
    FormFixture f;
    const QString path = ImportAndFollow(f, "-- new connection USER=ann(d/l) SPID=51,\r\n"
                                            "select 1\r\n"
                                            "-- new connection USER=bob(d/l) SPID=52,\r\n"
                                            "select 2\r\n");
    // With this ticked, the connection chosen in the tree narrows the results at the next pass.
    f.Click("UserChk");
    auto *users = f.Get<ui::TreeView>("Users");
    QCOMPARE(users->topLevelItemCount(), 2);
    users->setCurrentItem(users->topLevelItem(1)->child(0));
    f.Click("FilterBtn");
    QCOMPARE(f.ResultLines(), QStringList{"select 2"});

    // Bob's connection 52 comes up again, so the tree gains only cy and has three users, not four.
    // "select 3" belongs to 53 and stays out; "select 4" belongs to 52 and joins.
    Append(path, "-- new connection USER=cy(d/l) SPID=53,\r\nselect 3\r\n"
                 "-- new connection USER=bob(d/l) SPID=52,\r\nselect 4\r\n");
    QTRY_COMPARE(users->topLevelItemCount(), 3);
    QCOMPARE(f.ResultLines(), (QStringList{"select 2", "select 4"}));
    // The selection is asked of the tree anew, since an item pointer taken before the append would
    // belong to the old tree.
    QVERIFY(users->SelectedItem());
    QCOMPARE(users->SelectedItem()->text(0), QString("52"));
    QCOMPARE(f.Panel(4), QString("User: BOB(D/L) / Id: 52"));
}

// Step by step the results, the grid, the saved lines, the counts and the
// tree are those of the grown log imported afresh: when the pass goes on over
// the lines appended, and when it runs again (a comment shown at the end, an
// event carried on by a line of its own).
void FollowTest::aFollowedLogShowsWhatAFreshImportShows_data()
{
    // Each row gives the log to import first, the pieces to append one by one, and whether
    // comments are shown.
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QByteArrayList>("steps");
    QTest::addColumn<bool>("comments");
    // The steps bring a new user, a comment left as the last line, a line that is no SELECT, a
    // connection announced as already active, and an empty line. The line count goes from 2 to 5,
    // 7 and 10.
    QTest::newRow("text") << QByteArray("-- 08:00:00 new connection USER=ann(d/l) SPID=51,\r\n"
                                        "select 1\r\n")
                          << QByteArrayList{"-- 08:00:01 new connection USER=bob(d/l) SPID=52,\r\n"
                                            "select 2\r\n-- a note\r\n",
                                            "update t\r\nselect 3\r\n",
                                            "-- 08:00:02 active connections USER=cy(d/l) "
                                            "SPID=53,\r\n\r\nselect 4\r\n"}
                          << true;
    // An event written over two steps; its figures come with its last line.
    QTest::newRow("tab-delimited")
        << QByteArray(
               "SQL\tANN\t1\t51\t03/15/99 08:00\t\tApp\tselect 1\t1\t1\t1\t1\tD\tann\tWS1\r\n")
        << QByteArrayList{"SQL\tBOB\t2\t52\t03/15/99 08:01\t\tApp\tSELECT name\r\n",
                          "FROM t\t83\t41\t12\t3\tD\tbob\tWS2\r\n",
                          "SQL\tCY\t3\t53\t03/15/99 08:02\t\tApp\tupdate "
                          "t\t5\t2\t0\t0\tD\tcy\tWS3\r\n"}
        << false;
}

void FollowTest::aFollowedLogShowsWhatAFreshImportShows()
{
    QFETCH(QByteArray, log);
    QFETCH(QByteArrayList, steps);
    QFETCH(bool, comments);
    FormFixture f;
    f.SetChecked("CommentsChk", comments);
    const QString path = ImportAndFollow(f, log);
    for (const QByteArray &step : steps) {
        Append(path, step);
        log += step;
        // Every line of the data ends in a line feed, so their number is the number of lines, also
        // where one event spans two lines.
        const int count = static_cast<int>(log.count('\n'));
        // The line count is the sign that the step was taken in. Everything after it is compared
        // at once, so results, tree and counts must be up to date by the time the panel is.
        QTRY_COMPARE(f.Panel(0), QString::number(count) + " lines in log");

        // A new window for each step imports the whole log as it stands by now. Its ticks must
        // match those of the followed window, SELECT included, or the two would differ for that
        // reason alone.
        FormFixture fresh;
        fresh.SetChecked("SelectChk", true);
        fresh.SetChecked("CommentsChk", comments);
        fresh.Import(fresh.WriteLog("fresh.log", log));
        QCOMPARE(f.ResultLines(), fresh.ResultLines());
        QCOMPARE(RowsOf(f), RowsOf(fresh));
        QCOMPARE(f.FilteredLines(), fresh.FilteredLines());
        QCOMPARE(f.Panel(1), fresh.Panel(1));
        QCOMPARE(f.Panel(2), fresh.Panel(2));
        QCOMPARE(UserNames(f), UserNames(fresh));
    }
}

void FollowTest::theFindBarCountsTheLinesAppended()
{
    FormFixture f;
    const QString path = ImportAndFollow(f, Selects(0, 3));
    QTest::keyClick(f.form.get(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(f.Get("FindText")->hasFocus());
    QTest::keyClicks(f.Get("FindText"), "select");
    QTRY_COMPARE(f.Get<QLabel>("FindCount")->text(), QString("1 of 3"));
    Append(path, Selects(3, 5));
    // The total grows from 3 to 5 while the current place stays the first: lines joining at the
    // end do not move the search.
    QTRY_COMPARE(f.Get<QLabel>("FindCount")->text(), QString("1 of 5"));
}

void FollowTest::aLogCutShortIsImportedAgain()
{
    FormFixture f;
    const QString path = ImportAndFollow(f, Selects(0, 3));
    // Writing under the same name empties the file first: thirty bytes become ten, so the file is
    // now shorter than what was already read.
    f.WriteLog("live.log", "select 9\r\n");
    QTRY_COMPARE(f.ResultLines(), QStringList{"select 9"});
    QCOMPARE(f.Panel(0), QString("1 lines in log"));
    QCOMPARE(f.Panel(4), QString("The log file was replaced or cut short: imported again"));
    // The import that the window does by itself leaves the following on, ready for further growth.
    QVERIFY(f.Get<QCheckBox>("FollowChk")->isChecked());

    // Gone: the error is told once, and the following ends.
    QVERIFY(QFile::remove(path));
    QTRY_COMPARE(f.dialogs.Errors.size(), 1);
    QVERIFY(!f.Get<QCheckBox>("FollowChk")->isChecked());
    // With the timer stopped there is no further look, so the error cannot come up again. The
    // results of the last import stay.
    QVERIFY(!f.form->findChild<QTimer *>("FollowTimer")->isActive());
    QCOMPARE(f.ResultLines(), QStringList{"select 9"});
}

void FollowTest::untickedAGrowingLogIsLeftAsImported()
{
    FormFixture f;
    const QString path = ImportAndFollow(f, Selects(0, 2));
    // The second click on the box unticks it, and the timer must stop at once.
    f.Click("FollowChk");
    QVERIFY(!f.form->findChild<QTimer *>("FollowTimer")->isActive());
    Append(path, Selects(2, 3));
    // Today's pass: the log as imported, its growth refused.
    f.Click("FilterBtn");
    // The third line is in the file by now, yet a new pass takes it into neither the results nor
    // the count.
    QCOMPARE(f.ResultLines(), SelectLines(0, 2));
    QCOMPARE(f.Panel(0), QString("2 lines in log"));
}

QTEST_MAIN(FollowTest)
#include "follow_test.moc"
