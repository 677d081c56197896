// The filter pass as the window shows it: the text box or the grid, the
// status panels, what a save would write, the Users tree's selection as a
// filter, column widths and fonts, and requests that come while it runs.
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include "form_fixture.h"
#include "tree_view.h"

namespace {

// One line of a tab-delimited log, its fields in the order the log has them;
// duration, CPU, reads and writes left empty.
QByteArray Record(const QByteArray &type, const QByteArray &user, const QByteArray &id,
                  const QByteArray &date, const QByteArray &command,
                  const QByteArray &domain = "DOM", const QByteArray &login = "login",
                  const QByteArray &terminal = "T1")
{
    // The log's fifteen fields. Counted from 0, the user is field 1, the ID field 3, the date
    // field 4 and the command field 7; gridForm() picks its fields out of the saved lines by these
    // positions, so a change of order here must be made there too.
    const QList<QByteArray> fields = {type, user, "", id, date,   "fin", "app",   command,
                                      "",   "",   "", "", domain, login, terminal};
    QByteArray line;
    for (const QByteArray &field : fields)
        line += field + '\t';
    // The loop puts a tab after every field, the last one included. Left in, it would give the
    // record a sixteenth, empty field.
    line.chop(1);
    return line + "\r\n";
}

// Both ends are included: Numbered("select ", 11, 25) makes fifteen lines. When from is greater
// than to the list is empty.
QStringList Numbered(const QString &prefix, int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << prefix + QString::number(i);
    return lines;
}

// Every line is ended, the last one too, so an empty list gives a log of no bytes rather than one
// empty line.
QByteArray Log(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// The text of panel 3. Positions count from 0 and both ends are included, so seven lines from the
// start read "Range: 0 to 6". With no line visible the panel is empty, which the test rows write
// as "" instead of calling this.
QString Range(int from, int to)
{
    return QString("Range: %1 to %2").arg(from).arg(to);
}

// The grid's data rows, each as its cells joined by "|".
QStringList GridRowTexts(const FormFixture &f)
{
    QStringList rows;
    const ui::GridCells &cells = f.Grid()->Cells();
    // Row 0 of the cells holds the column headers, so the data starts at row 1. A grid without
    // results still has one blank data row, which comes out here as separators alone.
    for (std::int64_t r = 1; r < cells.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < kGridColumns; ++c)
            row << QString::fromUtf8(cells.Cell(c, r).data(),
                                     static_cast<qsizetype>(cells.Cell(c, r).size()));
        rows << row.join('|');
    }
    return rows;
}

// Sets the filter the way the tests need it without starting a pass by the button; the caller
// clicks FilterBtn or imports afterwards. Boxes that are not named keep the state the form already
// gave them, which is why a test that wants the stop off must say "-ScreenStopChk".
void SetOptions(const FormFixture &f, const QStringList &boxes, const QString &include,
                const QString &exclude, const QString &date, int startLine)
{
    // A name after "-" is cleared.
    for (const QString &box : boxes)
        f.SetChecked(qPrintable(box.startsWith('-') ? box.mid(1) : box), !box.startsWith('-'));
    f.Get<QLineEdit>("IncludeText")->setText(include);
    f.Get<QLineEdit>("ExcludeText")->setText(exclude);
    f.Get<QLineEdit>("DateText")->setText(date);
    // The start line is entered and left by keyboard focus, not just set as text, so the form sees
    // the field being finished before the next pass reads it.
    auto *start = f.Get<QLineEdit>("StartLineText");
    start->setFocus(Qt::TabFocusReason);
    start->setText(QString::number(startLine));
    QTest::keyClick(start, Qt::Key_Tab);
}

// Selects a user or a connection with real clicks, so that the tree's own mouse handling takes
// part. The rectangles are in viewport coordinates, hence the clicks go to the viewport and not to
// the tree itself.
void SelectInTree(const FormFixture &f, QTreeWidgetItem *item)
{
    auto *users = f.Get<ui::TreeView>("Users");
    // A child under a collapsed parent has no rectangle to click, so the parent is clicked open
    // first. That click may also select the parent; the click on the item comes last and settles
    // the selection.
    if (item->parent() && !item->parent()->isExpanded())
        QTest::mouseClick(users->viewport(), Qt::LeftButton, {},
                          users->visualItemRect(item->parent()).center());
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, users->visualItemRect(item).center());
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot named with "_data" fills the table
// for the test of the same name, which then runs once for each row. Each test builds its own
// FormFixture, so options, imports and fonts do not carry over from one row to the next.
class PassWindowTest : public QObject {
    Q_OBJECT

private slots:
    void textForm_data();
    void textForm();
    void gridForm_data();
    void gridForm();
    void treeSelectionFiltersTheTextForm_data();
    void treeSelectionFiltersTheTextForm();
    void treeSelectionFiltersTheGridForm_data();
    void treeSelectionFiltersTheGridForm();
    void columnWidthsFollowTheLongestText();
    void figuresStandAtTheGridsRight_data();
    void figuresStandAtTheGridsRight();
    void rightClickChoosesTheFontOfBothDisplays_data();
    void rightClickChoosesTheFontOfBothDisplays();
    void requestDuringAPassRunsAfterIt();
    void boxTickedDuringAPassCountsFromTheNextPass_data();
    void boxTickedDuringAPassCountsFromTheNextPass();
    void importListsUsersPastAFullBox();
    void connectionShowsItsWholeId_data();
    void connectionShowsItsWholeId();
    void importListsUsersReadOverManyBlocks_data();
    void importListsUsersReadOverManyBlocks();
    void firstResultIsInViewAfterAPass();
    void pagingPastTheLastResultSaysSo();
    void fullViewTellsTheTotalCountedAfterIt_data();
    void fullViewTellsTheTotalCountedAfterIt();
};

// Each row gives a log, the filter and what must come out. "shown" is what the text box holds and
// "filtered" is what a save would write; they are kept apart because the two differ for a full box
// and for a log that ends in a comment line.
void PassWindowTest::textForm_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("exclude");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("startLine");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("filtered");
    QTest::addColumn<QStringList>("panels"); // 1 to 3

    const QString c1 = "-- 03/15/99 10:00 New Connection (SPID=7, USER=sa(X/sa))";
    const QString c2 = "-- 03/15/99 10:01 comment two";
    // c2 names no connection: a note. c3 heads the statements after it.
    const QString c3 = "-- 03/16/99 10:02 comment three (SPID=8, USER=sa(X/sa))";
    // The rows below share this script. Three comment lines stand among four statements: c1 heads
    // "select * from a", c3 heads "select c" and "select d", and c2 stands before "update b".
    const QStringList script = {c1, "select * from a", c2, "update b", c3, "select c", "select d"};
    const QByteArray log = Log(script);
    const QStringList selectComments = {"SelectChk", "CommentsChk"};
    const QStringList none;

    QTest::newRow("empty log") << QByteArray() << QStringList{"SelectChk"} << ""
                               << ""
                               << "" << 0 << none << none
                               << QStringList{"0 lines found", "0 lines visible", ""};
    // With no box ticked nothing is asked for, so nothing passes, even though the log has
    // statements.
    QTest::newRow("no box") << log << none << ""
                            << ""
                            << "" << 0 << none << none
                            << QStringList{"0 lines found", "0 lines visible", ""};
    // With no other box ticked, the reversed choice takes everything: all seven lines, comment
    // lines included, at positions 0 to 6.
    QTest::newRow("Reverse logic alone")
        << log << QStringList{"RevChk"} << ""
        << ""
        << "" << 0 << script << script
        << QStringList{"7 lines found", "7 lines visible", Range(0, 6)};
    // A header comes along when a statement under it passes. c1 and c3 do, with three SELECT
    // lines, which makes five lines; c2 is left out with the UPDATE after it.
    QTest::newRow("SELECT with headers")
        << log << selectComments << ""
        << ""
        << "" << 0 << QStringList{c1, "select * from a", c3, "select c", "select d"}
        << QStringList{c1, "select * from a", c3, "select c", "select d"}
        << QStringList{"5 lines found", "5 lines visible", Range(0, 4)};
    // The text is matched without regard to case, and against the statement only: c1 does not
    // contain "FROM A" but stays with its statement. c3 goes, since neither statement under it
    // matches.
    QTest::newRow("include text keeps the header")
        << log << selectComments << "FROM A"
        << ""
        << "" << 0 << QStringList{c1, "select * from a"} << QStringList{c1, "select * from a"}
        << QStringList{"2 lines found", "2 lines visible", Range(0, 1)};
    // The exclude text is not tried on headers either. c1 contains "New Connection" and is still
    // shown, so the result is the same five lines as without the text.
    QTest::newRow("exclude text keeps the header")
        << log << selectComments << ""
        << "NEW CONNECTION"
        << "" << 0 << QStringList{c1, "select * from a", c3, "select c", "select d"}
        << QStringList{c1, "select * from a", c3, "select c", "select d"}
        << QStringList{"5 lines found", "5 lines visible", Range(0, 4)};
    QTest::newRow("headers counted in the start line")
        << log << selectComments << ""
        << ""
        << "" << 1 << QStringList{c3, "select c", "select d"}
        << QStringList{c3, "select c", "select d"}
        << QStringList{"3 lines found", "3 lines visible", Range(1, 3)};
    // No statement follows c2, so it is added at the end of the pass: the box shows it and the
    // panels count it, giving two lines, but a save writes only the statement.
    QTest::newRow("log ending in a comment line")
        << Log({"select a", c2}) << selectComments << ""
        << ""
        << "" << 0 << QStringList{"select a", c2} << QStringList{"select a"}
        << QStringList{"2 lines found", "2 lines visible", Range(0, 1)};
    // Under Reverse logic the comment line passes in its own right, and it also stands before a
    // statement that passes. It must not appear a second time as that statement's header.
    QTest::newRow("comment line shown once")
        << Log({c2, "update x"}) << QStringList{"SelectChk", "CommentsChk", "RevChk"} << ""
        << ""
        << "" << 0 << QStringList{c2, "update x"} << QStringList{c2, "update x"}
        << QStringList{"2 lines found", "2 lines visible", Range(0, 1)};
    // The date is found in the comment line c3, and it lets through just the first line after it.
    // "select d" stands under the same comment line but is second, so one line is left.
    QTest::newRow("date region") << log << QStringList{"SelectChk"} << ""
                                 << ""
                                 << "03/16" << 0 << QStringList{"select c"}
                                 << QStringList{"select c"}
                                 << QStringList{"1 lines found", "1 lines visible", Range(0, 0)};
    // Reverse logic turns round the choice made by the boxes, not the include text. Of the lines
    // that are not SELECT only "update b" contains a B; were the whole verdict reversed, all seven
    // lines would pass.
    QTest::newRow("Reverse logic with include text")
        << log << QStringList{"SelectChk", "RevChk"} << "B"
        << ""
        << "" << 0 << QStringList{"update b"} << QStringList{"update b"}
        << QStringList{"1 lines found", "1 lines visible", Range(0, 0)};
    // The start line counts from 0, so 10 skips "select 1" to "select 10". Fifteen lines remain,
    // at positions 10 to 24.
    QTest::newRow("start line 10 of 25")
        << Log(Numbered("select ", 1, 25)) << QStringList{"SelectChk"} << ""
        << ""
        << "" << 10 << Numbered("select ", 11, 25) << Numbered("select ", 11, 25)
        << QStringList{"15 lines found", "15 lines visible", Range(10, 24)};
    QTest::newRow("start line past the matches")
        << Log(Numbered("select ", 1, 5)) << QStringList{"SelectChk"} << ""
        << ""
        << "" << 5 << none << none << QStringList{"0 lines found", "0 lines visible", ""};

    // The text box takes 10000 lines; the line it refuses ends the pass but
    // stays in what a save writes.
    const int capacity = static_cast<int>(ui::TextBox::kCapacityLines);
    // The line numbered 10001 is what stops the pass. It is in the filtered lines but not in the
    // box, and the panels leave it out of both counts.
    QTest::newRow("full box, stop")
        << Log(Numbered("select ", 1, capacity + 5)) << QStringList{"SelectChk"} << ""
        << ""
        << "" << 0 << Numbered("select ", 1, capacity) << Numbered("select ", 1, capacity + 1)
        << QStringList{"10000 lines found", "10000 lines visible", Range(0, 9999)};
    // The comment line would be added at the end of the pass, as in the row for a log ending in
    // one, but the 10000 statements have already filled the box. It is neither shown, counted nor
    // saved.
    QTest::newRow("full box refuses the end step")
        << Log(Numbered("select ", 1, capacity) << "-- 03/15/99 last")
        << QStringList{"SelectChk", "CommentsChk"} << ""
        << ""
        << "" << 0 << Numbered("select ", 1, capacity) << Numbered("select ", 1, capacity)
        << QStringList{"10000 lines found", "10000 lines visible", Range(0, 9999)};
    // With the stop off the pass reads on past the full box. The found count and the saved lines
    // reach 10005, while the visible count and the range stay at what the box holds.
    QTest::newRow("full box, no stop")
        << Log(Numbered("select ", 1, capacity + 5)) << QStringList{"SelectChk", "-ScreenStopChk"}
        << ""
        << ""
        << "" << 0 << Numbered("select ", 1, capacity) << Numbered("select ", 1, capacity + 5)
        << QStringList{"10005 lines found", "10000 lines visible", Range(0, 9999)};
}

void PassWindowTest::textForm()
{
    QFETCH(QByteArray, log);
    QFETCH(QStringList, boxes);
    QFETCH(QString, include);
    QFETCH(QString, exclude);
    QFETCH(QString, date);
    QFETCH(int, startLine);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, filtered);
    QFETCH(QStringList, panels);

    FormFixture f;
    // Importing runs a pass of its own with the options as they stand then. The options of the row
    // are set afterwards, so what is checked below comes from the click on FilterBtn.
    f.Import(f.WriteLog("t.log", log));
    // A log without tabs must leave the form on the text box; otherwise the checks below would
    // look at the display that is not in use.
    QVERIFY(!f.form->IsGridMode());
    SetOptions(f, boxes, include, exclude, date, startLine);
    f.Click("FilterBtn");

    QVERIFY(f.Results()->isVisible());
    QCOMPARE(f.ResultLines(), shown);
    QCOMPARE(f.FilteredLines(), filtered);
    QCOMPARE(QStringList({f.Panel(1), f.Panel(2), f.Panel(3)}), panels);
    // The form's own count of visible lines must agree with the box as well as with the panel
    // text.
    QCOMPARE(f.form->LastVisibleCount(),
             std::min<qsizetype>(shown.size(), ui::TextBox::kCapacityLines));
    // The first result in view.
    QCOMPARE(f.Results()->verticalScrollBar()->value(), 0);
    QVERIFY(f.dialogs.Errors.isEmpty());
}

// "rows" is the number of data rows in the grid, without the header row. It is a column apart from
// "filtered" because a grid without results keeps one blank row.
void PassWindowTest::gridForm_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("filtered");
    QTest::addColumn<QStringList>("panels");

    QByteArray many;
    for (int i = 0; i < 600; ++i)
        many += Record("SQL", "sa", QByteArray::number(i), "03/15/99",
                       "select " + QByteArray::number(i));
    // The stopped grid holds 500 records and a save writes all 500, but the panels tell 499 and
    // the range ends at 498. Without the stop, in the next row, all the numbers agree at 600.
    QTest::newRow("600 records, stop")
        << many << QStringList{"SelectChk"} << true << "" << 500 << 500
        << QStringList{"499 lines found", "499 lines visible", Range(0, 498)};
    QTest::newRow("600 records, no stop")
        << many << QStringList{"SelectChk"} << false << "" << 600 << 600
        << QStringList{"600 lines found", "600 lines visible", Range(0, 599)};

    const QByteArray dated = Record("SQL", "sa", "1", "03/15/99 10:00", "select 1") +
                             Record("SQL", "sa", "2", "03/16/99 10:00", "select 2") +
                             Record("CONNECT", "sa", "3", "03/16/99 11:00", "") +
                             Record("SQL", "sa", "4", "03/17/99 10:00", "select 3");
    // In a tab log the date is compared with each record's own date field. The SELECT and the
    // CONNECT of 03/16 pass; the records of the 15th and 17th do not, though their type is asked
    // for.
    QTest::newRow("date column") << dated << QStringList{"SelectChk", "NewChk"} << true << "03/16"
                                 << 2 << 2
                                 << QStringList{"2 lines found", "2 lines visible", Range(0, 1)};
    // None of the four records is an UPDATE. The grid keeps one data row, so rows is 1 while
    // filtered is 0.
    QTest::newRow("nothing matches") << dated << QStringList{"UpdateChk"} << true << "" << 1 << 0
                                     << QStringList{"0 lines found", "0 lines visible", ""};
}

void PassWindowTest::gridForm()
{
    QFETCH(QByteArray, log);
    QFETCH(QStringList, boxes);
    QFETCH(bool, stop);
    QFETCH(QString, date);
    QFETCH(int, rows);
    QFETCH(int, filtered);
    QFETCH(QStringList, panels);

    FormFixture f;
    f.Import(f.WriteLog("t.log", log));
    // The tabs in the log are what put the form into grid mode; nothing in the options asks for
    // it.
    QVERIFY(f.form->IsGridMode());
    SetOptions(f, boxes, "", "", date, 0);
    f.SetChecked("ScreenStopChk", stop);
    // Scrolled away first, so that finding the bar at 0 after the pass shows that the pass moved
    // it.
    f.Grid()->scrollToBottom();
    f.Click("FilterBtn");
    // The first rows in view.
    QCOMPARE(f.Grid()->verticalScrollBar()->value(), 0);

    QVERIFY(f.Grid()->isVisible());
    QVERIFY(!f.Results()->isVisible());
    // The cells count the header row and the view's model does not, so the two differ by one.
    QCOMPARE(f.Grid()->Cells().RowCount(), rows + 1);
    QCOMPARE(f.Grid()->model()->rowCount(), rows);
    QCOMPARE(f.FilteredLines().size(), filtered);
    QCOMPARE(QStringList({f.Panel(1), f.Panel(2), f.Panel(3)}), panels);
    // Every row written is in the results, tabs and all, in grid order.
    const QStringList lines = f.FilteredLines();
    const QStringList grid = GridRowTexts(f);
    // Runs over the saved lines, not the grid's rows: the blank row of an empty result has no line
    // to compare with.
    for (int i = 0; i < filtered; ++i) {
        // The log and the grid order their fields differently. The command is field 7 in the line
        // and column 4 in the grid; the date is field 4 in the line and column 3 in the grid.
        const QStringList fields = lines[i].split('\t');
        QCOMPARE(grid[i].section('|', 4, 4), fields[7]);
        QCOMPARE(grid[i].section('|', 3, 3), fields[4]);
    }
    // A blank row is fourteen empty cells, which joined make nothing but the separators, one fewer
    // than there are columns.
    if (filtered == 0)
        QCOMPARE(grid, QStringList{QString(kGridColumns - 1, '|')});
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void PassWindowTest::treeSelectionFiltersTheTextForm_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("connection"); // -1: the user node itself
    QTest::addColumn<QStringList>("shown");

    // Before the first comment line the verdict is "passed": the first line.
    QTest::newRow("user") << 0 << -1 << QStringList{"select 0", "select 1", "select 5"};
    // Children are numbered from 0 in the order met: sa has 12 and then 14, so child 1 is 14. Its
    // first comment line is followed by an empty line, so "select 4" is not taken; the second lets
    // "select 5" through.
    QTest::newRow("connection") << 0 << 1 << QStringList{"select 0", "select 5"};
    // bob has the single connection 13, so choosing the user and choosing the connection give the
    // same lines.
    QTest::newRow("other user") << 1 << -1 << QStringList{"select 0", "select 3"};
    QTest::newRow("its connection") << 1 << 0 << QStringList{"select 0", "select 3"};
}

void PassWindowTest::treeSelectionFiltersTheTextForm()
{
    QFETCH(int, user);
    QFETCH(int, connection);
    QFETCH(QStringList, shown);

    FormFixture f;
    // Ticked before the import, whose pass already uses the boxes.
    f.SetChecked("SelectChk", true);
    // Only the first line after a matching comment line passes: not the
    // second line of a statement, nor one after an empty line.
    f.Import(f.WriteLog("t.log", "select 0\r\n"
                                 "-- 03/15/99 New Connection (SPID=12, USER=sa(X/sa))\r\n"
                                 "select 1\r\n"
                                 "select 2\r\n"
                                 "-- 03/15/99 New Connection (SPID=13, USER=bob(X/bob))\r\n"
                                 "select 3\r\n"
                                 "-- 03/15/99 Active Connections (SPID=14, USER=sa(X/sa))\r\n"
                                 "\r\n"
                                 "select 4\r\n"
                                 "-- 03/15/99 Active Connections (SPID=14, USER=sa(X/sa))\r\n"
                                 "select 5\r\n"));
    auto *users = f.Get<ui::TreeView>("Users");
    // Three connections are opened by two users; ID 14 is met twice but stays one item, so
    // "connection" 1 of sa is the last one.
    QCOMPARE(users->topLevelItemCount(), 2);
    // The tree's selection counts as a filter only with this box ticked, so it is ticked before
    // the item is chosen.
    f.Click("UserChk");
    QTreeWidgetItem *item = users->topLevelItem(user);
    SelectInTree(f, connection < 0 ? item : item->child(connection));
    f.Click("FilterBtn");
    QCOMPARE(f.ResultLines(), shown);
    QCOMPARE(f.FilteredLines(), shown);
    // The tree is read, not rebuilt.
    QCOMPARE(users->topLevelItemCount(), 2);
}

void PassWindowTest::treeSelectionFiltersTheGridForm_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("connection");
    QTest::addColumn<QStringList>("commands");

    // Each record names its own user and ID, so nothing carries over from the line before, unlike
    // in the text form. The user sa gives both of its records, and child 1, ID 14, gives one.
    QTest::newRow("user") << 0 << -1 << QStringList{"select 1", "select 3"};
    QTest::newRow("connection") << 0 << 1 << QStringList{"select 3"};
    QTest::newRow("other user") << 1 << -1 << QStringList{"select 2"};
}

void PassWindowTest::treeSelectionFiltersTheGridForm()
{
    QFETCH(int, user);
    QFETCH(int, connection);
    QFETCH(QStringList, commands);

    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", Record("SQL", "sa", "12", "03/15/99", "select 1") +
                                     Record("SQL", "bob", "13", "03/15/99", "select 2") +
                                     Record("SQL", "sa", "14", "03/15/99", "select 3")));
    auto *users = f.Get<ui::TreeView>("Users");
    QCOMPARE(users->topLevelItemCount(), 2);
    // The user's text is put together from the user, domain and login fields, in upper case: "sa",
    // "DOM" and "login".
    QCOMPARE(users->topLevelItem(0)->text(0), QString("SA(DOM/LOGIN)"));
    f.Click("UserChk");
    QTreeWidgetItem *item = users->topLevelItem(user);
    SelectInTree(f, connection < 0 ? item : item->child(connection));
    f.Click("FilterBtn");
    QStringList shown;
    // Column 4 is the command, which is unique in each record here and so tells which records
    // passed.
    for (const QString &row : GridRowTexts(f))
        shown << row.section('|', 4, 4);
    QCOMPARE(shown, commands);
    QCOMPARE(f.FilteredLines().size(), commands.size());
}

void PassWindowTest::figuresStandAtTheGridsRight_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("rows"); // Type, Command and the four figures
    // Every line of the event written over three lines shows the figures
    // that stand on its last; an event without them keeps the ones before.
    QTest::newRow("line by line") << QStringList{"AllChk"}
                                  << QStringList{
                                         "SQL|select 1|5|2|70|1", "SQL|SELECT name|83|41|12|3",
                                         "FROM customers|SELECT name|83|41|12|3",
                                         "WHERE id = 1|T|83|41|12|3", "CONNECT|T|83|41|12|3"};
    QTest::newRow("whole statements")
        << QStringList{"AllChk", "WholeChk"}
        << QStringList{"SQL|select 1|5|2|70|1",
                       "SQL|SELECT name\nFROM customers\nWHERE id = 1|83|41|12|3",
                       "CONNECT|SELECT name\nFROM customers\nWHERE id = 1|83|41|12|3"};
}

// The second event is spread over three lines, and the last of them holds four figures after its
// text. Split by tabs, that last line has "WHERE id = 1" as field 0 and "T" as field 7, which is
// why the line-by-line rows show "T" as its command. The CONNECT line ends before field 7 and so
// keeps the "T".
void PassWindowTest::figuresStandAtTheGridsRight()
{
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, rows);
    const QByteArray log =
        "SQL\tsa\t\t5\t03/15/99 10:00\tfin\tapp\tselect 1\t5\t2\t70\t1\tD\tl\tT\r\n"
        "SQL\tsa\t\t7\t03/15/99 10:01\tfin\tapp\tSELECT name\r\n"
        "FROM customers\r\n"
        "WHERE id = 1\t83\t41\t12\t3\tD\tl\tT\r\n"
        "CONNECT\tbob\t\t9\t03/15/99 10:02\r\n";
    FormFixture f;
    SetOptions(f, boxes, "", "", "", 0);
    // The options are set first here, so the import's own pass fills the grid and no click is
    // needed.
    f.Import(f.WriteLog("t.log", log));
    QStringList shown;
    for (const QString &row : GridRowTexts(f)) {
        const QStringList cells = row.split('|');
        // Keeps the type, the command and everything from the duration column on, so a row of the
        // table also fails if a column appears after the four figures.
        shown << (QStringList{cells[kTypeCol], cells[kCommandCol]} + cells.mid(kDurationCol))
                     .join('|');
    }
    QCOMPARE(shown, rows);
    // A column of width 0 would hold the right texts and still show nothing.
    for (int c = kDurationCol; c <= kWritesCol; ++c)
        QVERIFY(f.Grid()->ColWidth(c) > 0);
}

void PassWindowTest::columnWidthsFollowTheLongestText()
{
    FormFixture f;
    QList<int> startUp;
    for (int c = 0; c < kGridColumns; ++c)
        startUp << f.Grid()->ColWidth(c);
    // The widths before any log is read, one for each of the fourteen columns. Column 4, the
    // command's, starts at 194 and is the one that passes do not size.
    QCOMPARE(startUp, QList<int>({64, 64, 64, 68, 194, 64, 64, 64, 64, 64, 64, 64, 64, 64}));
    QCOMPARE(f.Grid()->DefaultRowHeight(), 24);

    f.SetChecked("SelectChk", true);
    const QByteArray longCommand = "select " + QByteArray(300, 'x');
    f.Import(f.WriteLog(
        "t.log", Record("SQL", "a_rather_long_user_name", "7", "03/15/99 10:00:00", longCommand) +
                     Record("SQL", "sa", "123456789012", "03/15/99", "select 1") +
                     Record("UPDATE", "sa", "1", "03/15/99", "update t")));
    // The UPDATE record is filtered out, so it has no say in the widths.
    QCOMPARE(f.Grid()->model()->rowCount(), 2);
    // The command of the first record is 307 characters long, yet its column stays as it was: it
    // is left to the user and not fitted to the text.
    QCOMPARE(f.Grid()->ColWidth(4), 194);
    // The pass sets the row height from the font: 11 pixels and 6.
    QCOMPARE(f.Grid()->DefaultRowHeight(), 17);
    // As if the user dragged them.
    f.Grid()->SetColWidth(0, 300);
    // The command's column must keep this width through the coming passes, while the 300 given to
    // column 0 must be replaced by the fitted width.
    f.Grid()->SetColWidth(4, 150);
    f.Click("FilterBtn");

    // The figures' columns are empty: their headers size them.
    const QList<int> longest = {4, 23, 12, 17, 0, 11, 8, 11, 6, 16, 8, 3, 5, 6};
    // A column is as many times the width of "X" as its longest text has characters, plus 4 and
    // the cell margins. The user name has 23 characters, the longer ID 12 and the longer date 17;
    // the type column takes its 4 from the header, as "SQL" is shorter.
    const int x = QFontMetrics(f.Grid()->font()).horizontalAdvance('X');
    const int extra = 4 + f.Grid()->CellMargins();
    // Held as the base class because sizeHintForColumn() is public there, while QTableView makes
    // it protected.
    const QAbstractItemView *view = f.Grid();
    for (int c = 0; c < kGridColumns; ++c) {
        if (c == 4)
            continue;
        QCOMPARE(f.Grid()->ColWidth(c), longest[c] * x + extra);
        // What the cells need to show their texts whole, as the view
        // measures them.
        QVERIFY2(view->sizeHintForColumn(c) <= f.Grid()->ColWidth(c),
                 qPrintable(QString::number(c)));
    }
    QCOMPARE(f.Grid()->ColWidth(4), 150);

    // Every pass starts again from the headers: columns narrow too.
    f.Get<QLineEdit>("IncludeText")->setText("SELECT 1");
    // Now only the record of "sa" is left. Its name has 2 characters, so the header's 7 count for
    // column 1; its ID still has 12; its date has 8, so the header's 9 count for column 3.
    f.Click("FilterBtn");
    QCOMPARE(f.Grid()->model()->rowCount(), 1);
    QCOMPARE(f.Grid()->ColWidth(1), 7 * x + extra);
    QCOMPARE(f.Grid()->ColWidth(2), 12 * x + extra);
    QCOMPARE(f.Grid()->ColWidth(3), 9 * x + extra);
    QCOMPARE(f.Grid()->ColWidth(4), 150);

    // A double click on a header's right edge fits the column to its texts.
    QHeaderView *header = f.Grid()->horizontalHeader();
    // Made far too narrow, so that the double click has something to widen.
    f.Grid()->SetColWidth(1, 20);
    // The last pixel inside the section, halfway down the header, where the mouse takes hold of
    // the edge. Section positions are relative to the viewport, which is also what gets the click.
    const QPoint edge(header->sectionViewportPosition(1) + header->sectionSize(1) - 1,
                      header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, edge);
    QVERIFY(f.Grid()->ColWidth(1) > 20);
    QVERIFY(view->sizeHintForColumn(1) <= f.Grid()->ColWidth(1));
}

void PassWindowTest::rightClickChoosesTheFontOfBothDisplays_data()
{
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("text box, chosen") << false << true;
    QTest::newRow("text box, cancelled") << false << false;
    QTest::newRow("grid, chosen") << true << true;
    QTest::newRow("grid, cancelled") << true << false;
}

void PassWindowTest::rightClickChoosesTheFontOfBothDisplays()
{
    QFETCH(bool, grid);
    QFETCH(bool, chosen);

    FormFixture f;
    f.SetChecked("AllChk", true);
    // One record with tabs opens the grid and a plain line opens the text box, so each display is
    // right-clicked while it is the one in view.
    f.Import(f.WriteLog("t.log",
                        grid ? Record("SQL", "sa", "1", "03/15/99", "select 1") : "select 1\r\n"));
    // The two displays are of different classes; the cast gives the conditional expression a
    // common type.
    QWidget *area = grid ? static_cast<QWidget *>(f.Grid()) : f.Results();
    QWidget *viewport = grid ? f.Grid()->viewport() : f.Results()->viewport();
    QVERIFY(area->isVisible());
    const QFont gridFont = f.Grid()->font();
    const QFont resultsFont = f.Results()->font();
    const int rowHeight = f.Grid()->DefaultRowHeight();
    QList<int> widths;
    for (int c = 0; c < 10; ++c)
        widths << f.Grid()->ColWidth(c);

    QFont big("Liberation Mono");
    big.setPixelSize(23);
    big.setItalic(true);
    // What the displays inherit from the window may fill in what the font
    // leaves open: compare what was chosen.
    const auto sameFont = [](const QFont &a, const QFont &b) {
        // Compares the three properties that are set on the chosen font and ignores the rest,
        // which may be filled in by inheritance.
        return a.family() == b.family() && a.pixelSize() == b.pixelSize() &&
               a.italic() == b.italic();
    };
    // One answer waits for the font dialog. If the left or the middle click opened the dialog it
    // would use the answer up, and the size checked below would be 0.
    f.dialogs.FontAnswers = {big};
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(viewport, Qt::MiddleButton, {}, QPoint(10, 10));
    QCOMPARE(f.dialogs.FontAnswers.size(), 1);
    QCOMPARE(f.Grid()->font(), gridFont);

    // An empty optional stands for a cancelled dialog and replaces the font still waiting from the
    // clicks above.
    if (!chosen)
        f.dialogs.FontAnswers = {std::nullopt};
    // The font dialog is one click away, in the results' menu.
    f.ResultsMenuClick(viewport, "FontAction");
    // The answer has been used, so the dialog did open. Without this the cancelled rows would also
    // pass if the menu did nothing.
    QVERIFY(f.dialogs.FontAnswers.isEmpty());
    // Cancelling must leave no trace: neither font, nor the row height, nor a width may have
    // changed.
    if (!chosen) {
        QCOMPARE(f.Grid()->font(), gridFont);
        QCOMPARE(f.Results()->font(), resultsFont);
        QCOMPARE(f.Grid()->DefaultRowHeight(), rowHeight);
        for (int c = 0; c < 10; ++c)
            QCOMPARE(f.Grid()->ColWidth(c), widths[c]);
        return;
    }
    // Either display is clicked, but both must take the font, the one out of view too.
    QVERIFY(sameFont(f.Grid()->font(), big));
    QVERIFY(sameFont(f.Results()->font(), big));
    // The row height follows the font's pixel size plus 6, so 29 here.
    QCOMPARE(f.Grid()->DefaultRowHeight(), 23 + 6);
    const int x = QFontMetrics(big).horizontalAdvance('X');
    // Sized from the counts as they stand: no headers before a tab log.
    const int finish = grid ? 16 : 0;
    // With the grid in use column 9 is 16 characters wide, from its header. In the text form
    // nothing has been counted yet, so the width is just the 4 and the margins.
    QCOMPARE(f.Grid()->ColWidth(9), finish * x + 4 + f.Grid()->CellMargins());
    // A new font does not resize the command's column either.
    QCOMPARE(f.Grid()->ColWidth(4), widths[4]);
    // Later passes keep the font and its row height.
    f.Click("FilterBtn");
    QCOMPARE(f.Grid()->DefaultRowHeight(), 23 + 6);
    QCOMPARE(f.Grid()->ColWidth(9), finish * x + 4 + f.Grid()->CellMargins());
}

void PassWindowTest::requestDuringAPassRunsAfterIt()
{
    // The pass lets events run every few tens of milliseconds; the log grows
    // until a pass is long enough to do so once.
    FormFixture f;
    f.SetChecked("SelectChk", true);
    // With the stop on, the pass would end at a full box and never be long enough to let events
    // in.
    f.SetChecked("ScreenStopChk", false);
    bool firedInPass = false;
    int passesAtClick = -1;
    int passesAfterClick = -1;
    QString foundDuringPass;
    // Tries 400000 lines first and doubles up to 12800000, six sizes at most. A fast machine needs
    // the larger ones; the loop ends as soon as the timer has fired inside a pass.
    for (int lines = 400000; !firedInPass && lines <= 12800000; lines *= 2) {
        QByteArray log;
        log.reserve(lines * 12);
        for (int i = 0; i < lines; ++i)
            log += "select 1234\r\n";
        f.Import(f.WriteLog("big.log", log));
        QCOMPARE(f.Panel(1), QString::number(lines) + " lines found");
        // Taken after the import, whose own pass must not count in the differences below.
        const int before = f.form->PassCount();

        // The timer is already due when the click starts the pass, so it fires at the first moment
        // the pass lets events run. It captures local variables by reference; the waits below make
        // sure it has run before a round ends.
        QTimer::singleShot(0, this, [&] {
            // The results are hidden while a pass runs, so this tells whether the timer came
            // inside the pass or after it.
            firedInPass = !f.Results()->isVisible();
            passesAtClick = f.form->PassCount();
            foundDuringPass = f.Panel(1);
            // Two requests while it runs make one pass after it.
            f.Click("FilterBtn");
            f.Click("FilterBtn");
            passesAfterClick = f.form->PassCount();
        });
        f.Click("FilterBtn");
        if (!firedInPass) {
            // It came after the pass: two plain passes.
            QTRY_COMPARE(f.form->PassCount(), before + 3);
            continue;
        }
        // The count goes up when a pass starts, so the running pass is already in it. The clicks
        // made meanwhile add nothing yet: they are remembered, not run inside the pass.
        QCOMPARE(passesAtClick, before + 1);
        QCOMPARE(passesAfterClick, before + 1);
        // When the click returns, the remembered request still has not run; it needs the event
        // loop, which QTRY_COMPARE() turns.
        QCOMPARE(f.form->PassCount(), before + 1);
        QTRY_COMPARE(f.form->PassCount(), before + 2);
        // Gives a wrongly remembered second request the chance to run, so that the next check can
        // see it.
        QCoreApplication::processEvents();
        QCOMPARE(f.form->PassCount(), before + 2);
        QCOMPARE(f.Panel(1), QString::number(lines) + " lines found");
        QCOMPARE(f.FilteredLines().size(), lines);
        // Panel 1 counts in hundreds while the pass runs.
        const int found = foundDuringPass.section(' ', 0, 0).toInt();
        QVERIFY2(found > 0 && found < lines && found % 100 == 0 &&
                     foundDuringPass == QString::number(found) + " lines found",
                 qPrintable(foundDuringPass));
    }
    // If no size gave the timer its chance, nothing above was tested, so that counts as a failure.
    QVERIFY(firedInPass);
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void PassWindowTest::boxTickedDuringAPassCountsFromTheNextPass_data()
{
    QTest::addColumn<bool>("autoFilter");
    QTest::newRow("Filter pressed") << false;
    QTest::newRow("AutoFilter") << true;
}

// The results always belong to one set of options: a pass goes on with the
// boxes it started with; under AutoFilter the tick runs one more pass after.
void PassWindowTest::boxTickedDuringAPassCountsFromTheNextPass()
{
    QFETCH(bool, autoFilter);
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.SetChecked("ScreenStopChk", false);
    f.SetChecked("AutoFilter", autoFilter);
    int before = 0;
    // The first function starts the pass and the second acts while it is held up. The result is
    // used below as the number of times the two lines stand in the log, so one box finds that many
    // lines and two boxes twice as many.
    const int times = f.InAPause(
        "select 1\r\nupdate 2\r\n",
        [&] {
            // Read right before the start, so that earlier passes, such as the import's, do not
            // count.
            before = f.form->PassCount();
            // Under AutoFilter ticking a box is itself the request. The box is switched over, not
            // set to a fixed state, so the call is a change each time it is made.
            if (autoFilter) // a box that selects nothing here starts the pass
                f.SetChecked("DeleteChk", !f.Get<QCheckBox>("DeleteChk")->isChecked());
            else
                f.Click("FilterBtn");
        },
        [&] {
            // Three changes, ending with the box ticked. Under AutoFilter they must make one more
            // pass together, not three, and that pass must see the last state.
            f.SetChecked("UpdateChk", true);
            f.SetChecked("UpdateChk", false);
            f.SetChecked("UpdateChk", true);
        });
    // Without AutoFilter the ticks start nothing, so just the clicked pass is counted; with it
    // there is one pass more.
    QTRY_COMPARE(f.form->PassCount(), before + (autoFilter ? 2 : 1));
    QCoreApplication::processEvents();
    QCOMPARE(f.form->PassCount(), before + (autoFilter ? 2 : 1));

    const int found = autoFilter ? 2 * times : times;
    QCOMPARE(f.Panel(1), QString::number(found) + " lines found");
    // The log has enough matches to fill the box either way, so the range covers its 10000 lines.
    QCOMPARE(f.Panel(3), Range(0, 9999));
    QCOMPARE(f.form->Filtered().Count(), found);
    std::int64_t updates = 0;
    for (std::int64_t i = 0; i < f.form->Filtered().Count(); ++i)
        updates += f.form->Filtered()[i] == "update 2";
    // Had the running pass taken up the new box halfway, some updates would be found without
    // AutoFilter, or fewer than all of them with it.
    QCOMPARE(updates, autoFilter ? times : 0);
    QCOMPARE(f.ResultLines().mid(0, 2), autoFilter ? QStringList({"select 1", "update 2"})
                                                   : QStringList({"select 1", "select 1"}));
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void PassWindowTest::importListsUsersPastAFullBox()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    QStringList lines = {"-- 03/15/99 New Connection (SPID=1, USER=sa(X/sa))"};
    // One line more than the box takes, so the pass stops before it reaches the two connections
    // that follow.
    lines << Numbered("select ", 1, static_cast<int>(ui::TextBox::kCapacityLines) + 1);
    lines << "-- 03/15/99 New Connection (SPID=2, USER=bob(X/bob))"
          << "-- 03/15/99 Active Connections (SPID=3, USER=sa(X/sa))";
    f.Import(f.WriteLog("t.log", Log(lines)));
    QCOMPARE(f.Panel(1), QString("10000 lines found"));
    auto *users = f.Get<ui::TreeView>("Users");
    QCOMPARE(users->topLevelItemCount(), 2);
    QCOMPARE(users->topLevelItem(1)->text(0), QString("BOB(X/BOB)"));
    // Connection 3 stands behind the full box and joins connection 1 under sa. Reading the users
    // thus does not end where the filter pass ends.
    QCOMPARE(users->topLevelItem(0)->childCount(), 2);
    QCOMPARE(users->topLevelItem(0)->child(1)->text(0), QString("3"));
}

void PassWindowTest::connectionShowsItsWholeId_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QString>("shown"); // empty: no connection
    QTest::newRow("nine characters") << QByteArray("123456789") << QString("123456789");
    // One character over the limit, and the connection is not listed at all; it is not cut down to
    // nine.
    QTest::newRow("ten are no ID") << QByteArray("1234567890") << QString();
    // Four Cyrillic letters of two bytes each and an "x" are five characters but nine bytes: the
    // limit is counted in bytes. The shown text is in upper case, the Cyrillic letters too.
    QTest::newRow("UTF-8, nine bytes") << QByteArray("\xd0\xb8\xd0\xb8\xd0\xb8\xd0\xb8x")
                                       << QString::fromUtf8("\xd0\x98\xd0\x98\xd0\x98\xd0\x98X");
    // Upper case is ASCII's alone in Windows-1252.
    QTest::newRow("Windows-1252, nine bytes") << QByteArray(9, '\xe9') << QString(9, QChar(0xe9));
}

// The connection's item shows the ID as read, up to the longest one taken,
// and selecting it finds the ID's lines.
void PassWindowTest::connectionShowsItsWholeId()
{
    QFETCH(QByteArray, id);
    QFETCH(QString, shown);
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", "-- 03/15/99 New Connection (SPID=" + id +
                                     ", USER=sa(X/sa))\r\n"
                                     "select 1\r\n"
                                     "-- 03/15/99 New Connection (SPID=2, USER=sa(X/sa))\r\n"
                                     "select 2\r\n"));
    auto *users = f.Get<ui::TreeView>("Users");
    QCOMPARE(users->topLevelItemCount(), 1);
    const QTreeWidgetItem *user = users->topLevelItem(0);
    // Connection 2 is in the log for each row, so one child is left when the ID is refused.
    QCOMPARE(user->childCount(), shown.isEmpty() ? 1 : 2);
    if (shown.isEmpty())
        return;
    QCOMPARE(user->child(0)->text(0), shown);
    f.Click("UserChk");
    // Filtering by the item must lead back to the ID's bytes in the log, although the item shows
    // them decoded and in upper case.
    SelectInTree(f, user->child(0));
    f.Click("FilterBtn");
    QCOMPARE(f.FilteredLines(), QStringList{"select 1"});
}

void PassWindowTest::importListsUsersReadOverManyBlocks_data()
{
    QTest::addColumn<QByteArray>("firstUser");
    QTest::addColumn<QString>("shownFirst");
    QTest::newRow("ASCII") << QByteArray("u0") << QString("U0(DOM/LOGIN)");
    // Told apart from "U0" only once the log is known to be UTF-8.
    QTest::newRow("UTF-8 beyond ASCII") << QByteArray("и") << QString("И(DOM/LOGIN)");
}

// A log of many read blocks, whose users and connections are met again in
// later blocks: the tree made while the log is read is the whole one, in the
// order first met.
void PassWindowTest::importListsUsersReadOverManyBlocks()
{
    QFETCH(QByteArray, firstUser);
    QFETCH(QString, shownFirst);
    constexpr int kUsers = 7;
    constexpr int kLines = 400000; // about 25 MB
    // Meets the first user and ID 0 before the loop does. The loop's records for them must find
    // these items again and not add new ones.
    QByteArray log = Record("ACTIVE", firstUser, "0", "03/15/99", "");
    for (int i = 0; i < kLines; ++i) {
        // Users come round in sevens, the first one at each multiple of 7. It is spelled in upper
        // case here, so "U0" must be taken for the "u0" of the first record.
        const QByteArray user =
            i % kUsers == 0 ? firstUser.toUpper() : "u" + QByteArray::number(i % kUsers);
        // An ID holds for 1000 lines in a row, long enough for all seven users to appear with it.
        // Each user therefore ends up with 400 connections, 0 to 399.
        log += Record("SQL", user, QByteArray::number(i / 1000), "03/15/99", "select 1");
    }
    FormFixture f;
    f.Import(f.WriteLog("big.log", log));
    auto *users = f.Get<ui::TreeView>("Users");
    QCOMPARE(users->topLevelItemCount(), kUsers);
    for (int u = 0; u < kUsers; ++u) {
        const QTreeWidgetItem *user = users->topLevelItem(u);
        // The first user comes from the record before the loop, and users 1 to 6 follow in the
        // order of the loop's first lines.
        QCOMPARE(user->text(0), u == 0 ? shownFirst : QString("U%1(DOM/LOGIN)").arg(u));
        QCOMPARE(user->childCount(), kLines / 1000);
        for (int id = 0; id < user->childCount(); ++id)
            QCOMPARE(user->child(id)->text(0), QString::number(id));
    }
}

// The box is filled at its end, but shows its first line: the first result.
void PassWindowTest::firstResultIsInViewAfterAPass()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    QByteArray log;
    for (int i = 0; i < 400; ++i)
        log += "select " + QByteArray::number(i) + "\r\n";
    f.Import(f.WriteLog("t.log", log));
    ui::TextBox *results = f.Results();
    QCOMPARE(f.ResultLines().size(), 400);
    // There must be something to scroll, or the value 0 below would say nothing.
    QVERIFY(results->verticalScrollBar()->maximum() > 0);
    QCOMPARE(results->verticalScrollBar()->value(), 0);

    // Moves the first result out of view, so that the next pass has to bring it back.
    results->verticalScrollBar()->setValue(50);
    f.Click("FilterBtn");
    QCOMPARE(results->verticalScrollBar()->value(), 0);
}

void PassWindowTest::pagingPastTheLastResultSaysSo()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", "select 1\r\nselect 2\r\nselect 3\r\n"));
    QCOMPARE(f.Panel(4), QString());
    auto *start = f.Get<QLineEdit>("StartLineText");
    // Typed and left, as the user does.
    const auto startAt = [&](const char *line) {
        start->setFocus(Qt::TabFocusReason);
        start->setText(line);
        QTest::keyClick(start, Qt::Key_Tab);
    };
    startAt("2");
    f.Click("FilterBtn");
    QCOMPARE(f.FilteredLines(), QStringList{"select 3"});
    QCOMPARE(f.Panel(4), QString());
    startAt("3");
    f.Click("FilterBtn");
    QCOMPARE(f.FilteredLines(), QStringList());
    QCOMPARE(f.Panel(4), QString("Past the last result: none from start line 3"));
}

void PassWindowTest::fullViewTellsTheTotalCountedAfterIt_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("stopWhenFull");
    QTest::addColumn<QString>("told");

    QByteArray text;
    // The UPDATE lines double the log without matching, so the total told must be that of the
    // 12000 matches and not of the 24000 lines.
    for (int i = 0; i < 12000; ++i)
        text += "select " + QByteArray::number(i) + "\r\nupdate t\r\n";
    QByteArray tabs;
    for (int i = 0; i < 700; ++i)
        tabs += Record("SQL", "joe", QByteArray::number(i), "2001-02-03", "select 1") +
                Record("SQL", "joe", QByteArray::number(i), "2001-02-03", "update t");
    QTest::newRow("text box") << text << true << "10,000 shown of 12,000";
    // The grid's figure is the 499 that the panels tell for a stopped pass, set against all 700
    // matching records.
    QTest::newRow("grid") << tabs << true << "499 shown of 700";
    // Without the stop the box counts on itself: nothing more to tell.
    QTest::newRow("no stop") << text << false << "";
}

void PassWindowTest::fullViewTellsTheTotalCountedAfterIt()
{
    QFETCH(QByteArray, log);
    QFETCH(bool, stopWhenFull);
    QFETCH(QString, told);
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.SetChecked("ScreenStopChk", stopWhenFull);
    f.Import(f.WriteLog("t.log", log));
    // The total comes only after the pass has ended and the view is shown, so the check waits for
    // it while events run.
    QTRY_COMPARE(f.Panel(4), told);
}

// Makes the application object and runs the slots. The class with Q_OBJECT is defined in a source
// file, so the moc output has to be included after it.
QTEST_MAIN(PassWindowTest)
#include "pass_window_test.moc"
