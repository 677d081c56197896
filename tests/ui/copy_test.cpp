// Copying the results: the text box's selected lines, the grid's selected
// rows under their column names, and the results' menu.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTextBlock>

#include "form_fixture.h"

namespace {

// Eight tab-separated fields a line, the third empty. The grid reorders them: the last field lands
// under Command, fifth column, and the sixth (f1) under Finish Date/Time, tenth. The first command
// holds a comma and quotes so that the CSV test has something to escape.
const QByteArray kTabLog = "SQL\tsa\t\t1\td1\tf1\tapp\tselect a, \"b\"\r\n"
                           "SQL\tbob\t\t2\td2\tf2\tapp\tselect 2\r\n"
                           "SQL\tjoe\t\t3\td3\tf3\tapp\tselect 3\r\n";
// Fourteen names for a log of eight fields, so the expected rows below carry empty cells for the
// columns the log doesn't fill.
const QString kHeader =
    "Type\tDB User\tID\tDate/Time\tCommand\tApplication\tLogin ID\tTerminal Id\tDomain\t"
    "Finish Date/Time\tDuration\tCPU\tReads\tWrites\n";

// The clipboard belongs to the application, not to a fixture, so text from an earlier copy stays
// until the next one replaces it.
QString Clipboard()
{
    return QApplication::clipboard()->text();
}

// Row and column count from 0 in the grid's own order. The click goes to the viewport because
// visualRect() gives viewport coordinates.
void ClickCell(const FormFixture &f, int row, int col, Qt::KeyboardModifiers modifiers = {})
{
    ui::StringGrid *grid = f.Grid();
    const QRect cell = grid->visualRect(grid->model()->index(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

} // namespace

class CopyTest : public QObject {
    Q_OBJECT

private slots:
    void textBoxCopiesTheSelectedLines();
    void gridCopiesSelectedRowsUnderTheColumnNames();
    void shiftExtendsTheGridSelection();
    void gridRowsAsCsv();
    void menuOffersCsvForTheGridOnly();
};

void CopyTest::textBoxCopiesTheSelectedLines()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", "one\r\ntwo\r\nthree\r\n"));
    QApplication::clipboard()->clear();
    // Block 1 is "two". Down carries the selection to the start of "three" and EndOfBlock takes in
    // the rest of it, leaving no line break at the end.
    QTextCursor cursor(f.Results()->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    f.Results()->setTextCursor(cursor);
    f.Results()->setFocus();
    QTest::keyClick(f.Results(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Clipboard(), QString("two\nthree"));
    // Select All, then Copy, from the menu.
    f.ResultsMenuClick(f.Results()->viewport(), "SelectAllAction");
    f.ResultsMenuClick(f.Results()->viewport(), "CopyAction");
    QCOMPARE(Clipboard(), QString("one\ntwo\nthree"));
}

void CopyTest::gridCopiesSelectedRowsUnderTheColumnNames()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", kTabLog));
    QVERIFY(f.form->IsGridMode());
    // One cell selected: its whole row goes.
    ClickCell(f, 1, 4);
    QTest::keyClick(f.Grid(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Clipboard(), kHeader + "SQL\tbob\t2\td2\tselect 2\tapp\t\t\t\tf2\t\t\t\t\n");
    // Select All from the menu, Copy from the menu: every row.
    f.ResultsMenuClick(f.Grid()->viewport(), "SelectAllAction");
    f.ResultsMenuClick(f.Grid()->viewport(), "CopyAction");
    // One newline for the header and one for each of the three rows.
    QCOMPARE(Clipboard().count('\n'), 4);
    QVERIFY(Clipboard().startsWith(kHeader + "SQL\tsa\t1\td1\tselect a, \"b\"\t"));
}

void CopyTest::shiftExtendsTheGridSelection()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", kTabLog));
    ClickCell(f, 0, 1);
    QTest::keyClick(f.Grid(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(f.Grid(), Qt::Key_C, Qt::ControlModifier);
    // Piece 0 of the split is the header, so mid(1, 2) takes the two rows selected.
    QCOMPARE(Clipboard().split('\n').mid(1, 2).join('|'),
             QString("SQL\tsa\t1\td1\tselect a, \"b\"\tapp\t\t\t\tf1\t\t\t\t|"
                     "SQL\tbob\t2\td2\tselect 2\tapp\t\t\t\tf2\t\t\t\t"));
    // Shift+click reaches the third row; a plain click starts again.
    ClickCell(f, 2, 3, Qt::ShiftModifier);
    QTest::keyClick(f.Grid(), Qt::Key_C, Qt::ControlModifier);
    // The selection still starts at row 0, where the plain click was, so three rows and the header
    // are copied. Starting from row 1 would give only 3 newlines.
    QCOMPARE(Clipboard().count('\n'), 4);
    ClickCell(f, 2, 0);
    QTest::keyClick(f.Grid(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Clipboard(), kHeader + "SQL\tjoe\t3\td3\tselect 3\tapp\t\t\t\tf3\t\t\t\t\n");
}

void CopyTest::gridRowsAsCsv()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", kTabLog));
    ClickCell(f, 0, 0);
    f.ResultsMenuClick(f.Grid()->viewport(), "CsvAction");
    // Every field is quoted, even an empty one, and a quote inside is doubled: "b" becomes ""b"".
    // Lines end in CR LF, where the tab-separated copy has a lone LF.
    QCOMPARE(Clipboard(),
             QString("\"Type\",\"DB User\",\"ID\",\"Date/Time\",\"Command\",\"Application\","
                     "\"Login ID\",\"Terminal Id\",\"Domain\",\"Finish Date/Time\",\"Duration\","
                     "\"CPU\",\"Reads\",\"Writes\"\r\n"
                     "\"SQL\",\"sa\",\"1\",\"d1\",\"select a, \"\"b\"\"\",\"app\",\"\",\"\",\"\","
                     "\"f1\",\"\",\"\",\"\",\"\"\r\n"));
}

void CopyTest::menuOffersCsvForTheGridOnly()
{
    FormFixture f;
    f.Import(f.WriteLog("t.log", "one\r\n"));
    QTest::mouseClick(f.Results()->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    auto *menu = f.Get<QMenu>("ResultsMenu");
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!menu->findChild<QAction *>("CsvAction")->isEnabled());
    // Hidden first, or the next wait for isVisible() could be met by this opening of the same
    // menu.
    menu->hide();
    f.Import(f.WriteLog("t2.log", kTabLog));
    QTest::mouseClick(f.Grid()->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(menu->findChild<QAction *>("CsvAction")->isEnabled());
}

// The clipboard and the widgets need a QApplication, which QTEST_MAIN creates before the tests
// run.
QTEST_MAIN(CopyTest)
#include "copy_test.moc"
