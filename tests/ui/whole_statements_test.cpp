// "Whole statements" in the real window: ticked, a statement over several
// lines is shown, counted, paged and saved whole, in the text box and in the
// grid; cleared again, every result is the line-by-line one.
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "form_fixture.h"

namespace {

// Three statements over two lines each, every one under its own header. The first two end with a
// separator in different case ("go", "GO"), the third with the end of the text. Splitting at '\n'
// puts the headers at indexes 0, 4 and 8, which the expected values below rely on.
const QByteArray kScript = "-- 03/15/99 10:00:00.000 SQL (SPID=1, USER=sa(CORP/sa))\r\n"
                           "SELECT order_id, amount\r\n"
                           "    FROM titles\r\n"
                           "go\r\n"
                           "-- 03/15/99 10:00:01.000 SQL (SPID=2, USER=bob(CORP/bob))\r\n"
                           "UPDATE t\r\n"
                           "SET a = 1\r\n"
                           "GO\r\n"
                           "-- 03/15/99 10:00:02.000 SQL (SPID=2, USER=bob(CORP/bob))\r\n"
                           "select *\r\n"
                           "from orders\r\n";

const QByteArray kEvents = "SQL\tsa\t9\t5\t03/15/99\tfin\tapp\tSELECT a, b\r\n"
                           "    FROM titles\r\n"
                           "WHERE x = 1\t47\t11\t1\t0\tCORP\tsa\tWS187\r\n"
                           "CONNECT\tbob\t10\t6\t03/15/99\t\tapp2\t\t\t\t\t\tHQ\tbob\tWS2\r\n";

// A snapshot of what the window shows. The defaulted comparison lets QCOMPARE check two snapshots,
// so a test can prove that unticking restores everything.
struct Results {
    QStringList Shown, Filtered, Panels;
    bool operator==(const Results &) const = default;
};

Results Take(const FormFixture &f)
{
    return {f.ResultLines(), f.FilteredLines(), {f.Panel(1), f.Panel(2), f.Panel(3)}};
}

} // namespace

// QTest runs each private slot as a test. Each builds its own FormFixture, so no ticked box or
// imported log carries over to the next.
class WholeStatementsTest : public QObject {
    Q_OBJECT
private slots:
    void textBoxTickedAndCleared();
    void startLinePagesByStatements();
    void saveWritesEveryLine();
    void gridShowsAnEventPerRow();
};

void WholeStatementsTest::textBoxTickedAndCleared()
{
    FormFixture f;
    f.Import(f.WriteLog("t.log", kScript));
    // With this ticked, the clicks below refilter by themselves; the test never presses FilterBtn.
    f.SetChecked("AutoFilter", true);
    f.Click("SelectChk");
    f.Click("CommentsChk");
    const Results lines = Take(f);
    QVERIFY(!f.Get<QCheckBox>("WholeChk")->isChecked());

    const int passes = f.form->PassCount();
    f.Click("WholeChk");
    // One click must cost exactly one filter pass.
    QCOMPARE(f.form->PassCount(), passes + 1);
    // UPDATE is not ticked, so the second statement and its header are missing. The separators are
    // left out too, and "FROM titles" has lost its indent.
    const QStringList whole = {kScript.split('\r')[0],
                               "SELECT order_id, amount",
                               "FROM titles",
                               QByteArray(kScript.split('\n')[8]).trimmed(),
                               "select *",
                               "from orders"};
    QCOMPARE(f.ResultLines(), whole);
    QCOMPARE(f.FilteredLines(), whole);
    // Two statements and their headers.
    QCOMPARE(QStringList({f.Panel(1), f.Panel(2), f.Panel(3)}),
             QStringList({"4 lines found", "4 lines visible", "Range: 0 to 3"}));

    f.Click("WholeChk");
    QCOMPARE(Take(f), lines);
}

void WholeStatementsTest::startLinePagesByStatements()
{
    FormFixture f;
    f.Import(f.WriteLog("t.log", kScript));
    f.SetChecked("SelectChk", true);
    f.SetChecked("UpdateChk", true);
    f.SetChecked("WholeChk", true);
    auto *start = f.Get<QLineEdit>("StartLineText");
    start->setFocus(Qt::TabFocusReason);
    // Statements count from 0, so 1 skips the first SELECT and starts at the UPDATE. Counted in
    // text lines, it would start in the middle of a statement.
    start->setText("1");
    // setText() alone does not emit editingFinished, so focus moves on to another field, as when a
    // user tabs out.
    f.Get("IncludeText")->setFocus(Qt::TabFocusReason);
    f.Click("FilterBtn");
    QCOMPARE(f.ResultLines(), QStringList({"UPDATE t", "SET a = 1", "select *", "from orders"}));
    QCOMPARE(QStringList({f.Panel(1), f.Panel(2), f.Panel(3)}),
             QStringList({"2 lines found", "2 lines visible", "Range: 1 to 2"}));
}

void WholeStatementsTest::saveWritesEveryLine()
{
    FormFixture f;
    f.Import(f.WriteLog("t.log", kScript));
    f.SetChecked("SelectChk", true);
    f.SetChecked("WholeChk", true);
    const QString saved = f.dir.filePath("saved.txt");
    // The answer must be in place before the click that asks for a file name.
    f.dialogs.FileAnswers = {saved};
    f.Click("SaveBtn");
    QVERIFY(f.dialogs.Errors.isEmpty());
    QFile file(saved);
    // Opened without QIODevice::Text, so the "\r\n" line ends are compared byte for byte.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
             QByteArray("SELECT order_id, amount\r\nFROM titles\r\nselect *\r\nfrom orders\r\n"));
}

void WholeStatementsTest::gridShowsAnEventPerRow()
{
    FormFixture f;
    f.Import(f.WriteLog("t.log", kEvents));
    QVERIFY(f.form->IsGridMode());
    f.SetChecked("AutoFilter", true);
    f.Click("AllChk");
    // This reference is kept across the clicks below, so later checks read the refilled cells
    // through it.
    const ui::GridCells &cells = f.Grid()->Cells();
    // Line by line the continuation lines are rows of their own, their text
    // in "Type".
    QCOMPARE(cells.RowCount(), 5);
    QCOMPARE(cells.Cell(0, 2), "FROM titles");
    const int typeWidth = f.Grid()->ColWidth(0);

    f.Click("WholeChk");
    // Row 0 is the heading, so two events make three rows, where four lines made five.
    QCOMPARE(cells.RowCount(), 3);
    QCOMPARE(cells.Cell(0, 1), "SQL");
    QCOMPARE(cells.Cell(4, 1), "SELECT a, b\nFROM titles\nWHERE x = 1");
    QCOMPARE(cells.Cell(8, 1), "CORP");
    QCOMPARE(cells.Cell(7, 1), "WS187");
    QCOMPARE(cells.Cell(0, 2), "CONNECT");
    // Each row numbered by its event's first line.
    QCOMPARE(cells.RowNumber(1), 1);
    QCOMPARE(cells.RowNumber(2), 4);
    // The filtered text still has four lines, three of SQL and one for CONNECT, while the panels
    // count two events.
    QCOMPARE(f.FilteredLines().size(), 4);
    QCOMPARE(QStringList({f.Panel(1), f.Panel(2)}),
             QStringList({"2 lines found", "2 lines visible"}));
    // The line ends show as a mark; the tip has them as they are.
    const QModelIndex command = f.Grid()->model()->index(0, 4);
    QCOMPARE(command.data().toString(), QString("SELECT a, b") + ui::GridCells::kLineEndMark +
                                            "FROM titles" + ui::GridCells::kLineEndMark +
                                            "WHERE x = 1");
    QCOMPARE(command.data(Qt::ToolTipRole).toString(), "SELECT a, b\nFROM titles\nWHERE x = 1");
    // No SQL text widens "Type" any more.
    QVERIFY(f.Grid()->ColWidth(0) < typeWidth);

    f.Click("WholeChk");
    QCOMPARE(cells.RowCount(), 5);
    QCOMPARE(f.Grid()->ColWidth(0), typeWidth);
}

QTEST_MAIN(WholeStatementsTest)
#include "whole_statements_test.moc"
